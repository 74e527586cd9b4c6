// A recording frame whose private temporary folder is a real folder of the test, for the windows
// that list and open attachments: the reading pane and the preview dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>

#include "app/common/file_type_icons.h"
#include "tests/support/fake_view_frame.h"

namespace velmarq::testing {

class FakeFrameFiles {
  public:
    FakeFrameFiles() : folder(temp.path().toStdString()) {
        frame.recovery.m_szTempFolder = folder;
        // No icon theme answers offscreen: the program's own file-type images stand in.
        frame.icons.LoadFileTypeIcons(app::CollectFileTypeIconSources(QMimeDatabase()),
                                      [](const QString&) { return QIcon(); });
    }

    // Writes a file into the folder (or at that path) and gives its path.
    std::filesystem::path Write(const std::filesystem::path& where, const QByteArray& content) {
        const std::filesystem::path path = where.is_absolute() ? where : folder / where;
        QFile file(QString::fromStdString(path.string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir temp;
    std::filesystem::path folder;
    FakeViewFrame frame;
};

}  // namespace velmarq::testing
