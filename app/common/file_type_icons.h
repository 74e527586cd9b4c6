// Icons for attachments by the extension of their file name: the desktop's icon theme where it has
// one for the type, else the program's own image for that kind of file, else none. The generic
// attachment image follows them all, for the files no icon answers.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class QMimeDatabase;

namespace velmarq::app {

// One extension the MIME database knows, with the names of the icons for its type.
struct FileTypeIconSource {
    QString extension;        // ".pdf": lower case, with its dot
    QString mimeName;         // "application/pdf"
    QString iconName;         // the theme's name for the type's own icon
    QString genericIconName;  // the theme's name for the icon of its kind of file
};

// Every extension of the database once, with the type the database gives a file of that name.
std::vector<FileTypeIconSource> CollectFileTypeIconSources(const QMimeDatabase& mimeTypes);

// The place of that type in the program's own file-type strip, -1 when the strip has none for it.
int OwnFileTypeImage(const QString& mimeName, const QString& genericIconName);

// The desktop theme's icon of that name; a null icon when the theme has none.
using ThemeIconLookup = std::function<QIcon(const QString& name)>;
QIcon DesktopThemeIcon(const QString& name);

class FileTypeIcons {
  public:
    // Built once, on the GUI thread; a second call starts again from nothing.
    void LoadFileTypeIcons(const std::vector<FileTypeIconSource>& sources,
                           const ThemeIconLookup& themeIcon = DesktopThemeIcon);
    // The place in icons() of the icon for a file name's extension (".PDF", "pdf"); -1 when its
    // type has none, and the caller shows the generic image at attachIconBase().
    int FindExtensionIconIndex(const QString& extension) const;
    const QList<QIcon>& icons() const { return m_imgFileIcons; }
    // The place of the generic attachment image; -1 before the icons are loaded.
    int attachIconBase() const { return m_nAttachIconBase; }

  private:
    int AddIcon(const QString& key, const std::function<QIcon()>& make);

    QList<QIcon> m_imgFileIcons;
    QHash<QString, int> m_arrFileTypeIconIndexes;  // extension -> place in m_imgFileIcons
    QHash<QString, int> m_iconPlaces;              // icon source -> place, each icon kept once
    int m_nAttachIconBase = -1;
};

}  // namespace velmarq::app
