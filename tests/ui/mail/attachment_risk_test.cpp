// The files that may run code when opened: judged by the name of the file written, by the type
// its extension has, and by what its content shows, never by a harmless-looking part of the name.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ui/mail/attachment_risk.h"

namespace velmarq::ui {
namespace {

namespace fs = std::filesystem;

TEST(AttachmentRisk, EveryExtensionOfTheTableIsRiskyInAnyCase) {
    for (const char* extension : RiskyExtensions()) {
        const std::string lower = std::string("0file.") + extension;
        const std::string upper = QString::fromStdString(lower).toUpper().toStdString();
        EXPECT_TRUE(IsRiskyAttachment(fs::path("/nowhere") / lower)) << lower;
        EXPECT_TRUE(IsRiskyAttachment(fs::path("/nowhere") / upper)) << upper;
    }
}

TEST(AttachmentRisk, ByNameOnly) {
    const struct {
        const char* name;
        bool risky;
    } cases[] = {
        {"report.pdf", false},
        {"photo.png", false},
        {"notes.txt", false},
        {"sheet.xlsx", false},
        {"letter.docx", false},
        {"archive.zip", false},
        {"noextension", false},
        // Types the MIME database knows as programs or scripts, beyond the table.
        {"tool.rb", true},
        {"tool.csh", true},
        {"tool.py", true},
        // The last extension counts, not an earlier one.
        {"invoice.pdf.exe", true},
        {"setup.exe.pdf", false},
        {"page.HTML", true},
        {"drawing.svg", true},
        {"macro.docm", true},
        {"Desktop.desktop", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRiskyAttachment(fs::path("/nowhere") / c.name), c.risky) << c.name;
}

TEST(AttachmentRisk, ByContentOfARegularFile) {
    QTemporaryDir temp;
    const fs::path folder(temp.path().toStdString());
    const struct {
        const char* name;
        QByteArray content;
        bool risky;
    } cases[] = {
        {"0script", "#!/bin/sh\necho hi\n", true},
        {"1python.txt", "#!/usr/bin/python3\nprint(1)\n", true},
        {"2launcher.txt", "[Desktop Entry]\nType=Application\nExec=xterm\n", true},
        {"3program.dat",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0",
                    20),
         true},
        {"4program", QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff", 14), true},
        {"5page.txt", "<html><script>alert(1)</script></html>", true},
        {"6plain.txt", "Just some words.\n", false},
        {"7document", "%PDF-1.4\n", false},
        {"8picture.dat", "\x89PNG\r\n\x1a\n", false},
    };
    for (const auto& c : cases) {
        QFile file(QString::fromStdString((folder / c.name).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_EQ(IsRiskyAttachment(folder / c.name), c.risky) << c.name;
    }
    // A pipe is never read (that would wait for a writer).
    const fs::path pipe = folder / "9pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(IsRiskyAttachment(pipe));
}

}  // namespace
}  // namespace velmarq::ui
