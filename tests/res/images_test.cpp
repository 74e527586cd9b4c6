// The program's images: every image it uses is in the resources with its size, every square the
// program shows holds a picture, and the resources hold nothing else.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <set>

#include "res/image_ids.h"
#include "res/pixmaps.h"

namespace velmarq::res {
namespace {

struct ImageCase {
    int id;
    int size;       // of one square, or the height of a wider image
    int length;     // images in the strip
    int width = 0;  // of one image wider than high; 0 for a square
};

constexpr ImageCase kImages[] = {
    {kCommandImagesLarge, 32, 16},
    {kCommandImagesSmall, 16, 16},
    {kCalendarImagesLarge, 32, 9},
    {kCalendarImagesSmall, 16, 11},
    {kApplicationButtonImage, 32, 1},
    {kPanelImages, 16, 8},
    {kQuestionImage, 32, 1},
    {kInformationImage, 32, 1},
    {kFailureImage, 32, 1},
    {kWarningImage, 32, 1},
    {kStatusSaveImage, 16, 1},
    {kStatusStopImage, 16, 1},
    {kAttachmentImage, 16, 1},
    {kAdvanceScanImage, 32, 1},
    {kFileTypeImages, 16, 10},
    {kStopButtonImage, 24, 1},
    {kStartButtonDisabledImage, 24, 1},
    {kStartButtonHotImage, 24, 1},
    {kStartButtonImage, 24, 1},
    {kStopButtonHotImage, 24, 1},
    {kCheckStateImages, 16, 4},
    {305, 16, 1},
    {307, 16, 1},
    {313, 16, 1},
    {315, 16, 1},
    {318, 16, 1},
    {320, 16, 1},
    {323, 16, 1},
    {326, 16, 1},
    {330, 16, 1},
    {334, 16, 1},
    {340, 16, 1},
    {347, 16, 1},
    {kListImages, 16, 10},
    {kListHeaderImages, 12, 4},
    {kPageImages, 22, 6, kPageImageWidth},
    {kSeparatorImage, 8, 1},
    {kUpdateWizardImage, 128, 1},
    {kListCardImage, 171, 1, 255},
    {kContactCardImage, 171, 1, 255},
};

bool HasVisiblePixels(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(Images, EachLoadsWithItsSize) {
    for (const auto& c : kImages) {
        const QPixmap image = Image(c.id);
        ASSERT_FALSE(image.isNull()) << c.id;
        EXPECT_EQ(image.height(), c.size) << c.id;
        EXPECT_EQ(image.width(), (c.width > 0 ? c.width : c.size) * c.length) << c.id;
        if (c.width == 0) {
            EXPECT_EQ(StripLength(c.id), c.length) << c.id;
        }
        EXPECT_TRUE(image.hasAlphaChannel()) << c.id;
    }
}

TEST(Images, ResourcesHoldOnlyTheImagesInUse) {
    std::set<QString> expected;
    for (const auto& c : kImages)
        expected.insert(QString::number(c.id) + ".png");
    FindImage(kAttachmentImage);  // registers the resources
    const QStringList found = QDir(":/velmarq/images").entryList(QDir::Files);
    EXPECT_EQ(std::set<QString>(found.begin(), found.end()), expected);
}

// Every square a button, a panel or the status bar shows is drawn, not left blank.
TEST(Images, SquaresInUseHoldAPicture) {
    struct Square {
        int strip;
        int index;
    };
    const Square squares[] = {
        {kCommandImagesLarge, command_image::kSelectMailbox},
        {kCommandImagesLarge, command_image::kSave},
        {kCommandImagesLarge, command_image::kExit},
        {kCommandImagesLarge, command_image::kSwitchReadingPane},
        {kCommandImagesLarge, command_image::kLogReport},
        {kCommandImagesLarge, command_image::kFindMessage},
        {kCommandImagesLarge, command_image::kUpdateWizard},
        {kCommandImagesLarge, command_image::kHelpTopics},
        {kCommandImagesLarge, command_image::kSupport},
        {kCommandImagesLarge, command_image::kKnowledgebase},
        {kCommandImagesLarge, command_image::kEnquiry},
        {kCommandImagesLarge, command_image::kAbout},
        {kCalendarImagesLarge, calendar_image::kGoToLarge},
        {kCalendarImagesLarge, calendar_image::kDayLarge},
        {kCalendarImagesLarge, calendar_image::kWorkWeekLarge},
        {kCalendarImagesLarge, calendar_image::kWeekLarge},
        {kCalendarImagesLarge, calendar_image::kMonthLarge},
        {kCalendarImagesSmall, calendar_image::kGoToSmall},
        {kCalendarImagesSmall, calendar_image::kDaySmall},
        {kCalendarImagesSmall, calendar_image::kWorkWeekSmall},
        {kCalendarImagesSmall, calendar_image::kWeekSmall},
        {kCalendarImagesSmall, calendar_image::kMonthSmall},
        {kPanelImages, calendar_image::kModePanel},
        {kFileTypeImages, file_type_image::kText},
        {kFileTypeImages, file_type_image::kMail},
        {kCheckStateImages, 1},
        {kCheckStateImages, 2},
        {kCheckStateImages, 3},
        {kListImages, list_image::kHighImportance},
        {kListImages, list_image::kLowImportance},
        {kListImages, list_image::kUnreadMail},
        {kListImages, list_image::kReadMail},
        {kListImages, list_image::kAppointment},
        {kListImages, list_image::kTask},
        {kListImages, list_image::kContact},
        {kListImages, list_image::kNote},
        {kListImages, list_image::kJournal},
        {kListImages, list_image::kAttachment},
        {kListHeaderImages, list_header_image::kMessageType},
        {kListHeaderImages, list_header_image::kImportance},
        {kListHeaderImages, list_header_image::kAttachment},
        {kListHeaderImages, list_header_image::kFlag},
    };
    for (const auto& s : squares) {
        const QPixmap square = StripImage(s.strip, s.index);
        ASSERT_FALSE(square.isNull()) << s.strip << " [" << s.index << "]";
        EXPECT_EQ(square.width(), square.height());
        EXPECT_TRUE(HasVisiblePixels(square)) << s.strip << " [" << s.index << "]";
        EXPECT_FALSE(StripIcon(s.strip, s.index).isNull());
        // The small command strip follows the large one square for square.
        if (s.strip == kCommandImagesLarge) {
            EXPECT_TRUE(HasVisiblePixels(StripImage(kCommandImagesSmall, s.index))) << s.index;
        }
    }
    for (const auto& c : kImages)
        if (c.length == 1) {
            EXPECT_TRUE(HasVisiblePixels(Image(c.id))) << c.id;
        }
}

// The page buttons' strip is cut by its own width: each of its six images holds a picture.
TEST(Images, PageImagesHoldAPictureEach) {
    const QPixmap strip = Image(kPageImages);
    for (int i = 0; i < 6; ++i) {
        const QPixmap image = strip.copy(i * kPageImageWidth, 0, kPageImageWidth, strip.height());
        EXPECT_TRUE(HasVisiblePixels(image)) << i;
    }
}

TEST(Images, OutsideAStripIsNull) {
    EXPECT_TRUE(StripImage(kCommandImagesLarge, -1).isNull());
    EXPECT_TRUE(StripImage(kCommandImagesLarge, 16).isNull());
    EXPECT_TRUE(StripIcon(kCalendarImagesSmall, 11).isNull());
    EXPECT_TRUE(StripImage(999, 0).isNull());
    EXPECT_TRUE(FindImage(999).isNull());
    EXPECT_EQ(StripLength(999), 0);
}

TEST(Images, MessageKindsPickTheirPictures) {
    const std::pair<int, int> kinds[] = {{0, 0},   {1, 230}, {2, 225}, {3, 238},
                                         {4, 235}, {5, 0},   {-1, 0}};
    for (const auto& [kind, image] : kinds)
        EXPECT_EQ(MessageImage(kind), image) << kind;
}

}  // namespace
}  // namespace velmarq::res
