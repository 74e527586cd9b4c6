// Byte counts as the program shows them, in the C locale and in a German one.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <string>

#include "app/common/byte_size.h"

namespace velmarq::app {
namespace {

struct SizeCase {
    std::int64_t bytes;
    const char* shown;
};

const SizeCase kSizes[] = {
    {0, "0 bytes"},  // a count of bytes has no fraction
    {1, "1 bytes"},
    {1023, "1023 bytes"},
    {1024, "1.00 KB"},
    {1536, "1.50 KB"},
    {1048575, "1024.00 KB"},  // just under a megabyte, rounded up in print
    {1048576, "1.00 MB"},
    {1073741823, "1024.00 MB"},
    {1073741824, "1.00 GB"},
    {5905580032, "5.50 GB"},
    // Single precision: 2^40 + 1 is 1024 GB as a float.
    {(std::int64_t{1} << 40) + 1, "1024.00 GB"},
    {-512, "-512 bytes"},
    {-2048, "-2.00 KB"},
};

void ExpectTable() {
    for (const SizeCase& c : kSizes)
        EXPECT_EQ(FormatByteSize(c.bytes).toStdString(), c.shown) << c.bytes;
}

TEST(FormatByteSize, ShowsTheLargestUnitReached) {
    ExpectTable();
}

// A German locale of our own: the machine need not have one installed.
class GermanNumbers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        const QString locale = m_folder.filePath(QStringLiteral("de_DE.UTF-8"));
        QProcess make;
        make.start(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", locale});
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        m_savedLocPath = qgetenv("LOCPATH");
        qputenv("LOCPATH", m_folder.path().toLocal8Bit());
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        if (m_savedLocPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", m_savedLocPath);
    }

  private:
    QTemporaryDir m_folder;
    QByteArray m_savedLocPath;
};

TEST_F(GermanNumbers, TheDecimalPointStaysAPoint) {
    // The locale is really in force: the C library now writes a comma.
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    ASSERT_STREQ(printed, "1,50");
    ExpectTable();
}

}  // namespace
}  // namespace velmarq::app
