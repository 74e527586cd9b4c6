// The numbers of the program's images and the places of the command images in their strips.
// Plain C++; the images themselves are read through res/pixmaps.h.
#pragma once

namespace velmarq::res {

// Strips: images of one size side by side, a square each.
inline constexpr int kCommandImagesLarge = 177;   // 32 x 32, the main categories
inline constexpr int kCommandImagesSmall = 180;   // 16 x 16, the same order
inline constexpr int kCalendarImagesLarge = 184;  // 32 x 32
inline constexpr int kCalendarImagesSmall = 188;  // 16 x 16
inline constexpr int kPanelImages = 199;          // 16 x 16, shown by a collapsed ribbon panel

// Single images.
inline constexpr int kApplicationButtonImage = 191;  // 32 x 32
inline constexpr int kQuestionImage = 225;           // 32 x 32, message pictures
inline constexpr int kInformationImage = 230;
inline constexpr int kFailureImage = 235;
inline constexpr int kWarningImage = 238;
inline constexpr int kStopButtonImage = 280;           // 24 x 24, the Start button as Stop
inline constexpr int kStartButtonDisabledImage = 284;  // 24 x 24, Start while it cannot be pressed
inline constexpr int kStartButtonHotImage = 287;       // 24 x 24, Start under the pointer
inline constexpr int kStartButtonImage = 292;          // 24 x 24
inline constexpr int kStopButtonHotImage = 296;        // 24 x 24, Stop under the pointer
inline constexpr int kStatusSaveImage = 269;           // 16 x 16, status bar
inline constexpr int kStatusStopImage = 301;           // 16 x 16, status bar
inline constexpr int kAttachmentImage = 354;           // 16 x 16, an attachment of no known type
inline constexpr int kListCardImage = 253;             // 255 x 171, a distribution list's card
inline constexpr int kContactCardImage = 256;          // 255 x 171, a contact's card
inline constexpr int kAdvanceScanImage = 20000;        // 32 x 32, the "Advance Scan" button
inline constexpr int kFileTypeImages = 20001;          // 16 x 16 strip, attachments by kind of file
inline constexpr int kSeparatorImage = 358;            // 8 x 8, a line drawn across when stretched
inline constexpr int kUpdateWizardImage = 424;         // 128 x 128, the update wizard's picture
inline constexpr int kCheckStateImages = 342;  // 16 x 16 strip: none, unchecked, checked, partly

// The folder tree's icons, 16 x 16, in the order of the tree's icon numbers: Inbox, Outbox, Sent
// Items, Deleted Items, Drafts, the folders of kinds 8 to 12, any other folder, the source file.
inline constexpr int kFolderIconImages[] = {315, 323, 330, 340, 313, 305,
                                            307, 318, 320, 334, 347, 326};
inline constexpr int kListImages = 247;        // 16 x 16 strip, the rows of the item lists
inline constexpr int kListHeaderImages = 244;  // 12 x 12 strip, the icon columns' headers
inline constexpr int kPageImages = 202;        // 24 x 22 strip, the navigation pane's page buttons
inline constexpr int kPageImageWidth = 24;

// Places in the command strips (the large and the small strip share them).
namespace command_image {
inline constexpr int kSelectMailbox = 0;
inline constexpr int kSave = 1;
inline constexpr int kExit = 3;
inline constexpr int kSwitchReadingPane = 4;
inline constexpr int kLogReport = 5;
inline constexpr int kFindMessage = 6;
inline constexpr int kUpdateWizard = 7;
inline constexpr int kHelpTopics = 10;
inline constexpr int kSupport = 12;
inline constexpr int kKnowledgebase = 13;
inline constexpr int kEnquiry = 14;
inline constexpr int kAbout = 15;
}  // namespace command_image

// Places in the file-type strip.
namespace file_type_image {
inline constexpr int kText = 0;
inline constexpr int kDocument = 1;
inline constexpr int kSpreadsheet = 2;
inline constexpr int kPresentation = 3;
inline constexpr int kPdf = 4;
inline constexpr int kPicture = 5;
inline constexpr int kAudio = 6;
inline constexpr int kVideo = 7;
inline constexpr int kArchive = 8;
inline constexpr int kMail = 9;
}  // namespace file_type_image

// Places in the strip of the item lists' rows.
namespace list_image {
inline constexpr int kHighImportance = 0;
inline constexpr int kLowImportance = 1;
inline constexpr int kUnreadMail = 2;
inline constexpr int kReadMail = 3;  // also any kind without a picture of its own
inline constexpr int kAppointment = 4;
inline constexpr int kTask = 5;
inline constexpr int kContact = 6;  // contacts and distribution lists
inline constexpr int kNote = 7;
inline constexpr int kJournal = 8;
inline constexpr int kAttachment = 9;
}  // namespace list_image

// Places in the strip of the navigation pane's page buttons.
namespace page_image {
inline constexpr int kEnvelope = 0;
inline constexpr int kCalendar = 1;
inline constexpr int kTick = 2;
inline constexpr int kContactCard = 3;
inline constexpr int kNote = 4;
inline constexpr int kJournal = 5;
}  // namespace page_image

// Places in the strip of the item lists' column headers.
namespace list_header_image {
inline constexpr int kMessageType = 0;
inline constexpr int kImportance = 1;
inline constexpr int kAttachment = 2;
inline constexpr int kFlag = 3;
}  // namespace list_header_image

// Places in the calendar strips: the large strip holds "GoTo" and the four modes from 4, the
// small strip the same from 6.
namespace calendar_image {
inline constexpr int kGoToLarge = 4;
inline constexpr int kDayLarge = 5;
inline constexpr int kWorkWeekLarge = 6;
inline constexpr int kWeekLarge = 7;
inline constexpr int kMonthLarge = 8;
inline constexpr int kGoToSmall = 6;
inline constexpr int kDaySmall = 7;
inline constexpr int kWorkWeekSmall = 8;
inline constexpr int kWeekSmall = 9;
inline constexpr int kMonthSmall = 10;
// The calendar's "Mode" panel in the panel strip.
inline constexpr int kModePanel = 7;
}  // namespace calendar_image

// The picture of a message of that kind (1 information, 2 question, 3 warning, 4 failure); 0 for
// any other kind, which shows none.
constexpr int MessageImage(int kind) {
    switch (kind) {
        case 1:
            return kInformationImage;
        case 2:
            return kQuestionImage;
        case 3:
            return kWarningImage;
        case 4:
            return kFailureImage;
        default:
            return 0;
    }
}

}  // namespace velmarq::res
