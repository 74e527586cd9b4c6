#include "res/strings.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace velmarq::res {
namespace {

// Sorted by number. A command's own number holds "label\ntooltip": the tooltip is the text after
// the line break. Numbers from 20000 up are texts of this program's own.
constexpr StringEntry kStrings[] = {
    {104, "Cc"},
    {106, "Find Message\nFind Message"},
    {107, "Do you want to stop the current process?"},
    {108, "Please select an item in List Control."},
    {109, "No record found."},
    {110, "Error in opening file."},
    {111, "Style"},
    {113, "Repairing Mails of Folder: %s"},
    {114, "Search completed. No new mailbox found."},
    {115, "Modify Visual Style"},
    {116, "Choose one of the following looks:\r\nBlue, Black, Silver or Aqua"},
    {118, "Select Outlook Mailbox"},
    {119, "Search completed. No Microsoft Outlook Mailbox (PST) found."},
    {120, "Outlook is not properly installed."},
    {121, "Not a valid PST file."},
    {123, "Please check corvaneprofile.dll is registered."},
    {124, "Please check KestrelDll.dll is registered."},
    {125, "To repair a corrupt Outlook mailbox (PST), follow the steps mentioned below :"},
    {127, "3. If your mailbox is of 2 GB or more, import it in MS Outlook 2003 or higher."},
    {128,
     "Do you want to stop the current process?\n\nThis process cannot be resumed from current "
     "state and has to be restarted."},
    {132,
     "1. Select the corrupt Outlook mailbox by clicking 'Select Outlook File' button or search the "
     "file by clicking\n     'Find Outlook File' button."},
    {134,
     "2. Click 'Start' button to initiate repair process. It may take several seconds to few hours "
     "to repair\n     corrupt mailbox, depending on size of file and severity of corruption."},
    {135, "1. Once repair process is complete, you can "},
    {138, "Please Note :"},
    {139, "Main Menu"},
    {140, "Save Repaired File"},
    {144, "Mail"},
    {145, "Scanning File (It may take some time to scan a file)"},
    {147, "Collecting Mailbox Objects..."},
    {152, "Repairing mails of folder: Lost&&Found"},
    {157, "A new update  is available. Click Next to proceed further."},
    {159, "Name"},
    {160, "Application has all latest updates. Click cancel to close the window."},
    {161, "Corvane Kestrel Update Wizard is searching for latest updates available online."},
    {163, "This application is updated."},
    {165, "Getting Internet Session"},
    {167, "Downloading files ..."},
    {168, "Size"},
    {169, "Download completed"},
    {171, "Created"},
    {172, "Connection to server could not be established. Please try later."},
    {173, "Accessed"},
    {175, "Modified"},
    {176,
     "This process can not be resumed from current stage.\n\n Do you want to abort the current "
     "process?"},
    {179, "Outlook Data File (*.PST)"},
    {182, "Exit"},
    {183, "Please select a folder to save."},
    {189, "View"},
    {195, "Mail (%d)"},
    {198, "Calendar (%d)"},
    {200, "Contacts (%d)"},
    {201, "Status :"},
    {203, "Tasks (%d)"},
    {206, "Notes (%d)"},
    {208, "Journal (%d)"},
    {209, "Start"},
    {211, "Calendar Folder:"},
    {213, "To"},
    {215, "Contacts Folder:"},
    {216, "File is corrupt."},
    {218, "Tasks Folder:"},
    {219, "MS Oulook is already open. Please close MS Outlook to run this application."},
    {221, "Notes Folder:"},
    {223, "Journal Folder:"},
    {224,
     "'Advance Scan' uses a different scanning procedure and works in approximately 5% of cases. "
     "\n\nDo you want to scan selected PST file using 'Advance Scan'?"},
    {226, "<Search>"},
    {227, "Overall Scanning Progress"},
    {229, "Saving Mails of Folder: %s"},
    {231, "Subject: %s"},
    {232, "Yes"},
    {234, "Subject:"},
    {236, "Entry Type:"},
    {237, "Stop"},
    {239, "Company:"},
    {240, "No"},
    {242, "Start Time:"},
    {243, "From"},
    {245, "Duration:"},
    {246, "Wait while stopping process..."},
    {249, "Please wait while loading items..."},
    {250, "Subject"},
    {252, "GoTo"},
    {255, "Date"},
    {260, "Source file location"},
    {262, "%s(GB)"},
    {264, "%s(MB)"},
    {266, "%s(KB)"},
    {268, "%d(Bytes)"},
    {269, "Source file size"},
    {275, "Scan start time"},
    {279,
     "You need to first stop currently running process before exiting application. \n\n Do you "
     "want to stop the current process?"},
    {282, "Another instance of this application is already running."},
    {283, "Scan end time"},
    {290, "Saving mails of folder: Lost&&Found"},
    {297, "%d sec (%s of %s copied)"},
    {300, "%s in %d sec"},
    {303, "%s/sec"},
    {304, "Folder"},
    {306, "Importance"},
    {308, "Message Type"},
    {309, "Message (Mail item)"},
    {312, "Attachment"},
    {314, "Not Started"},
    {316, "In Progress"},
    {317, "Message (Appointment item)"},
    {319, "Completed"},
    {321, "Waiting on someone else"},
    {322, "Message (Contact item)"},
    {325, "Deferred"},
    {327, "%.2f GB"},
    {328, "Message (Journal item)"},
    {331, "%.2f MB"},
    {336, "%.2f KB"},
    {337, "Message (Notes item)"},
    {341, "Switch Reading Pane"},
    {343, "Log Report"},
    {345, "Message (Task item)"},
    {348, "Tools"},
    {350, "Message (Distlist item)"},
    {352, "Find Message"},
    {355, "Update Wizard"},
    {357, "Do you want to exit?"},
    {359, "Calendar"},
    {361, "Mode"},
    {363, "Day"},
    {366, "Work Week"},
    {368, "Week"},
    {369, "PST Files (*.PST)|*.PST||"},
    {371, "Month"},
    {374, "Repaired"},
    {380, "Log File (*.TXT)|*.TXT||"},
    {381, "Please choose another file name."},
    {383, "Help"},
    {384, "Select Source"},
    {386, "Help Topics"},
    {390, "Scan aborted by user"},
    {392, "Support"},
    {395, "Knowledgebase"},
    {398, "Enquiry"},
    {401, "About"},
    {405, "%d bytes"},
    {407, "%s GB"},
    {410, "%s MB"},
    {412, "%s KB"},
    {415, "%d Bytes"},
    {416, "Error creating file. Please choose another file name."},
    {426, "Found %d Microsoft Outlook Data File(s)."},
    {433, "%d hour"},
    {434, "Total %d Outlook Data File(s) Found."},
    {436, "%d minutes"},
    {438, "%d hours"},
    {440, "%d day"},
    {442, "%d days"},
    {445, "%d week"},
    {454, "Item Type"},
    {455, "Attachment(s)"},
    {456, "The file %s already exist. Do you want to replace existing file?"},
    {457, "Item Number: %d\r\n"},
    {458, "Corvane Kestrel Outlook PST Repair Log Report."},
    {459, "Process Completed"},
    {460, "Status"},
    {461, "Attachment(s): %s\r\n"},
    {462, "Description: %s\r\n"},
    {463, "Status: %s\r\n\r\n"},
    {464, "Log Report has been saved: %s."},
    {465, "Description"},
    {466, "Item Type: %s\r\n"},
    {467, "Inbox"},
    {468, "Calendar"},
    {469, "Contacts"},
    {470, "Tasks"},
    {471, "Notes"},
    {472, "Journal"},
    {475, "Repaired File Saved at : \n\n%s \n\n Repaired File Size : %s "},
    // The summary dialog's two lines.
    {478, "Select Outlook File"},
    {479, "Find Outlook File"},
    {480, "Start or Stop Repair"},
    {481, "%d weeks"},
    {484,
     "2. If your contacts are in *.pab (Personal Address Book) then you have to import them "
     "manually."},
    {485, "Select Destination:"},
    {1048, "Scanning of selected PST file completed."},
    {1083,
     "In case, you are unable to view most of your mail items, you may scan the PST file using "
     "'Advance Scan' under 'File' menu."},
    // Button of the message and summary dialogs.
    {20000, "OK"},
    // Right button of an OK/Cancel question.
    {20001, "Cancel"},
    // Status bar: the folder being repaired (%s is its name).
    {20002, "Repairing Mails of Folder: %s"},
    // Status bar: the widest folder text, which sizes the folder pane.
    {20003, "Repairing Mails of Folder: Top of Information Folder"},
    // Title of the left dock that holds the folder tree.
    {20004, "Shortcuts"},
    // The mail list's header menu: the entry that opens the arrange commands.
    {20005, "Arrange By"},
    // The mail list's menu of the selected mail's saves.
    {20006, "Save As"},
    // Group captions of the mail list's icon columns: importance, then the kinds of item.
    {20007, "High"},
    {20008, "Normal"},
    {20009, "Unread"},
    {20010, "Read"},
    {20011, "Appointment"},
    {20012, "Task"},
    {20013, "Contact"},
    {20014, "Sticky Note"},
    {20015, "Journal Entry"},
    {20016, "With Attachments"},
    {20017, "Without Attachments"},
    // Group caption of rows whose grouped column is empty.
    {20018, "(none)"},
    // Reading pane: the labels of the header and of the attachment list.
    {20025, "Subject:"},
    {20026, "From:"},
    {20027, "To:"},
    {20028, "Cc:"},
    {20029, "Attachments:"},
    // Before an attachment that may run code is opened (%s is its file name); "No" is the default.
    {20030,
     "The attachment \"%s\" is a kind of file that can run a program or a script on this "
     "computer. A file from a damaged or unknown mailbox may do harm.\n\nOpen it only if you "
     "trust its sender. Do you want to open it?"},
    // PST save result: first line of a save the user stopped that kept a file.
    {20045, "The save was stopped. The file holds only the items saved before the stop."},
    // Save results: a save the user stopped before anything was saved.
    {20046, "The save was stopped. Nothing was saved."},
    // PST save result: the line after the path and size when items were not saved (%d).
    {20047, "Items not saved: %d"},
    // PST save result: a save that failed (%s is the reason); no file was left.
    {20048, "The repaired file could not be saved. %s"},
    // Save failure reason: the output file could not be made.
    {20049, "The new file could not be created."},
    // Save failure reason: writing or finishing the output failed.
    {20050, "Writing the new file failed."},
    // Save failure reason: the ANSI layout's size limit.
    {20051, "The file would be larger than the 2 GB that the older (ANSI) PST layout can hold."},
    // Save failure reason: the new store has no top folder.
    {20052, "The new file has no top folder."},
    // Save failure reason: the dated folder of a save as files could not be made.
    {20053, "The folder for the saved messages could not be created."},
    // Files save result: how many mails were written (%d).
    {20054, "Messages saved: %d"},
    // Summary of a load the user stopped.
    {20055,
     "Scanning of selected PST file was stopped. The folders shown are partial: they hold only "
     "what was loaded before the stop."},
    // After the selection dialog, when the user stopped its scan before the end.
    {20056,
     "Scanning of selected PST file was stopped before the whole file was read. Nothing "
     "has been loaded."},
    // Below "Error in opening file.": the cause the system gave (%s).
    {20057, "The system gave this cause: %s."},
    // The file chooser's filters after "Outlook Data File (*.PST)".
    {20058, "Offline Outlook Data File (*.OST)"},
    {20059, "All files"},
    // A chosen path that is not taken (%s is the path).
    {20060, "The file \"%s\" is not taken: only Outlook data files (.pst or .ost) can be scanned."},
    // Files save result: how many mails were not written (%d).
    {20061, "Messages not saved: %d"},
    // Files save result: a save that failed (%s is the reason).
    {20062, "The messages could not be saved. %s"},
    // One-mail save result: a save that failed (%s is the reason).
    {20063, "The message could not be saved. %s"},
    // One-mail save failure reason: the mail's handle names no item of this scan.
    {20064, "The message is no longer part of the scanned file."},
    // One-mail save failure reason: the mail could not be read again from the source.
    {20065, "The message could not be read from the source file."},
    // One-mail save failure reason: the item is not a mail, or the format does not fit it.
    {20066, "The item cannot be saved in this format."},
    // One-mail save result: what a file saved in part lacks (%s).
    {20067, "Left out of the file: %s"},
    // Files save result: a save the user stopped, with the mails written before (%d).
    {20068, "The save was stopped. Messages saved before the stop: %d"},
    // Preview dialogs, in the body area when no item came: the mailbox was reset or scanned again.
    {20069, "This item is no longer in the recovered mailbox. Scan the file again to open it."},
    // Preview dialogs: the item's node did not decode.
    {20070, "This item could not be read from the file: its data is damaged."},
    // Preview dialogs: the item is of another kind than the dialog shows.
    {20071, "This item cannot be shown in this window."},
    // Preview dialogs, under the attachments label: why none could be listed (%s).
    {20072, "The attachments could not be written to the temporary folder: %s"},
    // Scan, load and save results: a read of the source failed, or found the file shorter than
    // when it was opened (%s: the system's cause).
    {20080, "The source file could not be read: %s"},
    // Mailbox selection: the chosen path is not taken (%s: the path, %s: why).
    {20081, "The file \"%s\" is not taken: %s."},
    // Save results: items written with something left out (%d).
    {20082, "Items written in part: %d"},
    // The folder tree, for a folder the file gives no name, as its root folder usually is.
    {20083, "(no name)"},
    // Results of saves as files: the folder that holds the files (%s).
    {20090, "Saved in the folder: %s"},
    // Results of saves as files: the link could not show the folder (%s: the folder).
    {20091,
     "The folder could not be opened: this desktop has no program that shows folders. Open it "
     "yourself: %s"},
    // Save failures: the file being saved, under its final name (%s).
    {20092, "The file being saved: %s"},
    // The file chooser's first filter: both kinds of mailbox file.
    {20093, "Outlook Data Files (*.PST, *.OST)"},
    // Contact and distribution list cards: the last line when more lines than fit (%s: how many).
    {20094, "and %s more"},
    // Results of saves as files: the link's folder is no longer where the save put it (%s: the
    // folder).
    {20095, "The folder was not found; it may have been moved or deleted: %s"},
    // The log's row, before the scan's end, of the items the load could not read (the count).
    {20096, "Items that could not be read"},
    // The summary of a load, and save results: items that could not be read (%d: how many).
    {20097, "Items that could not be read: %d"},
    // The "Go to Date" dialog's label.
    {20100, "Date :"},
    // The header of the tasks list's date column, and the journal list's.
    {20120, "Due Date"},
    {20121, "Start Time"},
    // Before each number above a sticky note.
    {20122, "Note No:"},
    // "Find Message".
    {20135, "Find Message"},
    {20136,
     "Enter search criteria to search mails. You can enter multiple values of parameters by using "
     "comma or semi colon as separator. Right click on a mail listed in the results pane and save "
     "it as 'MSG', 'EML', 'RTF', 'HTML' or 'PDF'."},
    {20137, "Look For Messages"},
    {20138, "To :"},
    {20139, "From :"},
    {20140, "Subject :"},
    {20141, "Select Date Field"},
    {20142, "Date :"},
    {20143, "Find Now"},
    {20144, "Stop"},
    {20145, "In Folder"},
    {20146, "Total %d record(s) Found."},
    {20147, "Total %d message(s) found."},
    {20150, "The update information on the server could not be read."},
    {20151, "The installed version is not known."},
    {20152, "The downloaded file did not match the published checksum and was deleted."},
    {20153, "The update was saved in %s but could not be opened."},
    {20154, "About Corvane Kestrel Outlook PST Repair"},
    {20155, "End User License Agreement"},
    {20156, "License Agreement"},
    {20157, "Product Information"},
    {20158, "Name :"},
    {20159, "Version :"},
    {20160, "Build Number :"},
    {20161, "-------------------------"},
    {20162, "System Information"},
    {20163, "Operating System :"},
    {20164, "Service Pack :"},
    {20165, "Reach Us"},
    {20166, "Close"},
    {20167, "Corvane Kestrel Update Wizard"},
    {20168, "  Update Wizard\n\n  Corvane Information \n  Systems Ltd."},
    {20169, "Welcome to the Corvane Kestrel update wizard"},
    {20170,
     "Update wizard checks for the latest updates available and updates product if a newer "
     "version is available online."},
    {20171,
     "The wizard installs nothing itself: it downloads the new version, checks it against the "
     "published checksum and hands it to your desktop, which asks you before installing it."},
    {20172, "Click Next to continue..."},
    {20173, "Checking for updates..."},
    {20174, "A new major release is available. You need to pay to upgrade to new version."},
    {20175, "Visit upgrade page"},
    {20176, "Downloading files..."},
    {20177, "Saving file:"},
    {20178, "Time elapsed:"},
    {20179, "Transfer rate:"},
    {20180, "%s from %s"},
    // Save results: how many items a completed save wrote (%d).
    {20410, "Items saved: %d"},
    // After a scan that found nothing, when the folders of the scan before it were shown.
    {20411,
     "The folders of the earlier scan have been cleared. Scan the file again with \"Select "
     "Outlook Mailbox\" to see them."},
    // Opening an attachment: an embedded message that could not be written as a file (%s: its
    // name).
    {20412,
     "The attached message \"%s\" could not be written as an MSG file, so it cannot be "
     "opened."},
    // Opening an attachment: no program on this computer took the file (%s: its name).
    {20413, "No program on this computer opens the attachment \"%s\"."},
    // A preview whose item could not be read: the mailbox file (%s: its path) could not be opened.
    {20450, "The mailbox file \"%s\" could not be opened to read this item."},
    {32773, "Stop\nClick to Stop Current Process"},
    {32775, "Update Wizard\nUpdate Wizard"},
    {32778, "Switch Reading Pane\nSwitch Reading Pane"},
    {32781, "Enquiry\nSubmit a Ticket"},
    {32784, "Select Outlook Mailbox\nOpen Outlook File to Repair"},
    {32785, "Exit\nExit"},
    {32786, "Log Report\nView Log Report"},
    {32789, "Help Topics\nView Help Topics"},
    {32791, "Support\nView Support Section"},
    {32792, "Knowledgebase\nView Knowledgebase Section"},
    {32793, "Save Repaired File\nSave Repaired File"},
    {32794, "Advance Scan\nAdvance Scan"},
    // The looks of the "Style" menu.
    {32809, "Office 2007 &Blue Theme"},
    {32810, "Office 2007 B&lack Theme"},
    {32811, "Office 2007 &Silver Theme"},
    {32812, "Office 2007 &Aqua Theme"},
    {32813, "Office 2010 Bl&ue Theme"},
    {32814, "Office 2010 Bla&ck Theme"},
    {32815, "Office 2010 Sil&ver Theme"},
    {32816, "Office 2013"},
    // The calendar's "GoTo" menu.
    {32817, "Save as MSG"},
    {32818, "Save as EML"},
    {32821, "Today"},
    {32840, "Save as RTF"},
    {32842, "Save as HTML"},
    {32844, "Save as PDF"},
    {33011, "Subject"},
    {33012, "Date"},
    {33013, "To"},
    {33014, "From"},
    {33015, "Type"},
    {33018, "Attachment"},
    {33019, "Importance"},
    {33021, "Go to Date"},
    {33022, "Show in Groups"},
    {57664, "About\nAbout Corvane Kestrel Outlook PST Repair"},
    // The "File" ribbon category and the application button's label.
    {59393, "File"},
};

constexpr bool SortedWithoutDuplicates() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(SortedWithoutDuplicates(), "the string table must be sorted by number, each once");

}  // namespace

std::optional<std::string_view> FindStringText(int id) {
    const auto* end = std::end(kStrings);
    const auto* it =
        std::lower_bound(std::begin(kStrings), end, id,
                         [](const StringEntry& e, int wanted) { return e.id < wanted; });
    if (it == end || it->id != id)
        return std::nullopt;
    return it->text;
}

std::span<const StringEntry> AllStrings() {
    return kStrings;
}

std::string_view StringText(int id) {
    const auto text = FindStringText(id);
    assert(text && "a string number the table lacks");
    return text.value_or(std::string_view());
}

}  // namespace velmarq::res
