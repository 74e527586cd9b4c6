// Where a search for mailbox files may start: the mounted file systems that hold files, and the
// user's home folder.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace velmarq::app {

// True for the kernel's own file systems and those kept in memory, which hold no mailbox.
bool IsPseudoFileSystemType(const QByteArray& type);

// The roots of the mounted real file systems and the home folder, each once, in the order of
// the start-folder list (letters compared without case first).
QStringList SearchStartFolders();

// Where `folder` goes in a list kept in that order.
int SortedPlace(const QStringList& folders, const QString& folder);

}  // namespace velmarq::app
