// Saves whose output fails, through the real frame's output wrapper: a clear failure with its
// reason, nothing under a final name that was not completed, no temporary file, no empty dated
// folder, and the files completed before the failure kept and counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "app/common/res_text.h"
#include "tests/app/save/save_driver.h"
#include "tests/app/save/save_scan_fixture.h"
#include "tests/support/failing_sink.h"
#include "tests/support/fixtures.h"

namespace velmarq::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSample = "unicode/pstsdk-sample1.pst";
// Several mails, so that a save can fail at its second file.
constexpr const char* kSeveralMails = "unicode/iped-test_sample.pst";
// The system's words for the planted failure's error: the result names them as the cause, and
// nothing of the code's own words.
QString PlantedCause(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Fails the first write of the chosen file a save opens (counted from 1; 0: none fails).
struct PlantedFailure {
    std::atomic<int> failAtFile{0};
    std::atomic<int> error{ENOSPC};
    std::atomic<int> opened{0};

    store::OutputWrap wrap() {
        return
            [this](std::unique_ptr<store::OutputSink> inner) -> std::unique_ptr<store::OutputSink> {
                const int file = ++opened;
                if (file != failAtFile)
                    return inner;
                return std::make_unique<test::FailingSink>(std::move(inner),
                                                           test::FailingSink::At::Write, 1, error);
            };
    }
    void plant(int file, int errorNumber) {
        opened = 0;
        failAtFile = file;
        error = errorNumber;
    }
};

class SaveFailureTest : public SaveScanFixture {
  public:
    void SetUp() override {
        SaveScanFixture::SetUp();
        wrapSaveOutput = planted.wrap();
        // The failure is planted in the n-th file begun, which is the n-th mail's only when one
        // thread writes; the engine's tests cover failures of files written on threads.
        saveWorkers = 1;
    }
    // A destination folder of the case's own, with the output path in it.
    fs::path Place(const std::string& name) {
        const fs::path place = out.path() / name;
        fs::create_directory(place);
        state().m_strOutputPath = place / "x.pst";
        return place;
    }
    PlantedFailure planted;
};

TEST_F(SaveFailureTest, AFileWriterFailingEndsTheSaveOfAllMailWithItsReasonAndKeepsWhatWasDone) {
    ScanFile(test::fixturePath(kSeveralMails));
    struct Case {
        const char* name;
        int format;
        int failAtFile;
        int error;
        std::size_t kept;
    };
    const Case cases[] = {
        {"EML, the first file on a full disk", engine::SAVE_ALL_EML, 1, ENOSPC, 0},
        {"EML, the second file on a read-only disk", engine::SAVE_ALL_EML, 2, EROFS, 1},
        {"MSG, the second file on a full disk", engine::SAVE_ALL_MSG, 2, ENOSPC, 1},
    };
    SaveDriver driver;
    int shown = 0;
    // A long reason wraps over several lines: the dialog shows all of them.
    driver.shoot = [&](QWidget* widget, const char* name) {
        if (std::string(name) != "save_message_failed" &&
            std::string(name) != "save_message_finished")
            return;
        ++shown;
        QApplication::processEvents();
        const QLabel* text = qobject_cast<app::CSaveMsgEmlDlg*>(widget)->resultText();
        EXPECT_GE(text->height(), text->heightForWidth(text->width()))
            << text->text().toStdString();
        EXPECT_LE(text->geometry().bottom(), widget->height());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path place = Place(c.name);
        CheckAll();
        planted.plant(c.failAtFile, c.error);
        driver.format = c.format;
        driver.mailResults.clear();
        driver.linkShown.clear();
        Save();
        // The folders stay checked for another try.
        EXPECT_EQ(tree().CheckStates().at(state().m_hTreeRoot), app::kChecked);
        ASSERT_EQ(driver.mailResults.size(), 1u);
        const QString& text = driver.mailResults[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("The messages could not be saved. ") +
                                    app::ResText(20050)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\nThe system gave this cause: ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(PlantedCause(c.error))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("injected failure"))) << text.toStdString();
        const fs::path dated = place / "repaired {13_12_2026_7_8_9}";
        if (c.kept == 0) {
            // Nothing written: no dated folder, no link, no count.
            EXPECT_TRUE(Tree(place).empty());
            EXPECT_EQ(driver.linkShown, std::vector<bool>{false});
            EXPECT_FALSE(text.contains(app::ResTextWith(20054, QString())));
            continue;
        }
        EXPECT_TRUE(text.split(QLatin1Char('\n'))
                        .contains(app::ResTextWith(20054, QString::number(c.kept))))
            << text.toStdString();
        EXPECT_EQ(driver.linkShown, std::vector<bool>{true});
        // Only the completed files, each under its final name.
        std::size_t files = 0;
        const std::string extension = c.format == engine::SAVE_ALL_EML ? ".eml" : ".msg";
        for (const fs::path& entry : Tree(dated)) {
            if (fs::is_directory(entry))
                continue;
            ++files;
            EXPECT_EQ(entry.extension().string(), extension) << entry;
            EXPECT_GT(fs::file_size(entry), 0u) << entry;
        }
        EXPECT_EQ(files, c.kept);
    }
    EXPECT_EQ(shown, static_cast<int>(std::size(cases)));
}

TEST_F(SaveFailureTest, OneMailWhoseFileFailsSaysWhyAndLeavesNothing) {
    ScanFile(test::fixturePath(kSample));
    const app::ItemSummaryRecord item = FirstMail();
    SaveDriver driver;
    for (const int error : {ENOSPC, EROFS}) {
        SCOPED_TRACE(std::strerror(error));
        const fs::path place = Place(std::to_string(error));
        planted.plant(1, error);
        driver.mailResults.clear();
        driver.linkShown.clear();
        frame->SaveSelectedItemAs(&item, engine::SAVE_ONE_EML);
        ASSERT_TRUE(ProcessEventsUntil([&] { return frame->jobs().RunningCount() == 0; }));
        ASSERT_EQ(driver.mailResults.size(), 1u);
        const QString& text = driver.mailResults[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("The message could not be saved. ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(PlantedCause(error))) << text.toStdString();
        EXPECT_NE(text, QStringLiteral("Message saved successfully."));
        EXPECT_EQ(driver.linkShown, std::vector<bool>{false});
        EXPECT_TRUE(Tree(place).empty());
        EXPECT_TRUE(state().m_strRepairedFolder.empty());
    }
}

TEST_F(SaveFailureTest, AFullDiskUnderAPstSaveLeavesTheOlderFileUntouchedAndUnnamed) {
    ScanFile(test::fixturePath(kSample));
    const fs::path place = Place("pst");
    const fs::path older = place / "pstsdk-sample1 Repaired.pst";
    std::ofstream(older) << "an earlier save";
    planted.plant(1, ENOSPC);
    SaveDriver driver;
    const app::FolderCheckStates before = tree().CheckStates();
    ASSERT_EQ(before.at(state().m_hTreeRoot), app::kChecked);
    Save();
    EXPECT_TRUE(driver.pstResults.empty());
    // The same folders stay checked: the next save needs no new choice.
    EXPECT_EQ(tree().CheckStates(), before);
    const std::vector<QString> shown = NewMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The repaired file could not be saved. ")))
        << shown[0].toStdString();
    // The system's words, and the file being saved under its final name: never the older file,
    // never a hidden temporary name.
    EXPECT_TRUE(shown[0].contains(PlantedCause(ENOSPC))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(
        QStringLiteral("The file being saved: ") +
        QString::fromStdString((place / "pstsdk-sample1 Repaired1.pst").string())))
        << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(QStringLiteral("Repaired.pst")));
    EXPECT_FALSE(shown[0].contains(QStringLiteral(".part")));
    // Nothing new beside the older file, which keeps its bytes.
    EXPECT_EQ(Tree(place), std::vector<fs::path>{older});
    std::ifstream in(older);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "an earlier save");

    // The next save goes ahead with those folders, and a completed one unchecks them.
    planted.plant(0, 0);
    Save();
    EXPECT_EQ(driver.pstResults.size(), 1u);
    EXPECT_EQ(NewMessages().size(), 1u);  // no "Please select a folder to save."
    EXPECT_EQ(tree().CheckStates().at(state().m_hTreeRoot), app::kUnchecked);
}

}  // namespace
}  // namespace velmarq::testing
