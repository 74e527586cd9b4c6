// app/log/ holds the log report, its rows and its window.
//
// The log of a scan and repair, kept for the user: its rows, the ways rows are added, and the text
// file a log is saved as.
#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace velmarq::app {

// One row of the log; each text is one column of the log window and one line of a saved entry.
struct Loginfo {
    QString strItemType;     // the item's kind as text, or the label of a summary row
    QString strAttachments;  // the attachment count, "--" for none, or empty
    QString strDescription;  // the item's text, a folder name, the source, a size or a time
    QString strStatus;       // "Repaired", or empty

    friend bool operator==(const Loginfo&, const Loginfo&) = default;
};

// The rows in the order they were added; only "Clear Log" removes them.
using LogRows = std::vector<Loginfo>;

// The rows are added on the GUI thread only: the window reads them there, and nothing else
// guards them.

// One row for a repaired item: its kind as text, the attachment count ("--" for none), the
// item's text (may be empty) and "Repaired".
void AddLogItemEntry(LogRows& rows, const QString& description, unsigned attachmentCount,
                     int itemKind);

// endFlag 0: the start block (heading, source path, source size, start time). Any other value:
// the end block (end time, "Process Completed"); the path and the size are not used then. The
// repair's end passes the count of rows after the heading, so a log that holds rows gets its end.
void AddLogSummary(LogRows& rows, const QString& sourcePath, const QString& sizeText,
                   const QString& timeText, int endFlag);

// The row of the items a load could not read (their nodes did not decode), with their count.
void AddLogNotReadEntry(LogRows& rows, std::uint64_t count);

// One row for a recovered folder, named in UTF-8 as the tree loader gives it.
void AddLogFolderEntry(LogRows& rows, std::string_view folderNameUtf8);

// The row of a scan the user stopped, with the local time of the stop.
void AddLogAbortEntry(LogRows& rows, const QString& timeText);

// The text of an item's kind in the log; a kind without its own text counts as mail.
QString LogItemTypeText(int itemKind);

// The saved log: the first row's first column as a line, then for each later row its number
// from 1 and its four columns on five lines and an empty line; UTF-8 without a byte-order mark,
// lines ending in CR LF. Empty for no rows.
QByteArray LogReportText(const LogRows& rows);

// The name a log is saved under: the chosen one when it ends in ".txt" in any case, else the
// chosen one with ".txt" after it.
QString WithTxtExtension(const QString& chosen);

}  // namespace velmarq::app
