// The compound file writer: every stream read back whole by olefile at the sizes where its
// placement changes (mini stream, sectors, the extended table), and the directory checked as the
// red-black search tree that readers looking a name up rely on.
#include "store/msg/compound_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "store/model/store_error.h"
#include "store/msg/compound_copy.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"

namespace velmarq::store::msg {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes patterned(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 31 + (i >> 9));
    return bytes;
}

Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// What olefile reads, sorted: "clsid <path> <id>" per storage with a class id and "large <path>
// <size> <sha256>" per stream, whatever its size.
std::vector<std::string> olefileLines(const fs::path& file, const fs::path& output) {
    const std::string command = std::string("/usr/bin/python3 '") + VELMARQ_TEST_SCRIPTS +
                                "/dump_msg.py' '" + file.string() + "' > '" + output.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("stream ")) {
            // The path may hold spaces; the size and the content are the last two fields.
            const std::size_t last = line.rfind(' ');
            const std::size_t sizeAt = line.rfind(' ', last - 1);
            line = "large " + line.substr(7, sizeAt - 7) + line.substr(sizeAt, last - sizeAt) +
                   " " + test::Sha256Hex(fromHex(line.substr(last + 1)));
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string streamLine(const std::string& path, const Bytes& bytes) {
    return "large " + path + " " + std::to_string(bytes.size()) + " " + test::Sha256Hex(bytes);
}

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A reader of the directory, enough to check its trees: entries in the order of their ids.
struct DirectoryEntry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint8_t color = 0;
    std::uint32_t left = 0, right = 0, child = 0;
};

std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
           static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

std::vector<DirectoryEntry> readDirectory(const Bytes& file) {
    std::vector<std::uint32_t> fatSectors;
    for (std::uint32_t k = 0; k < le32(file, 44) && k < 109; ++k)
        fatSectors.push_back(le32(file, 76 + 4 * k));
    const auto fatEntry = [&](std::uint32_t sector) {
        return le32(file, (fatSectors.at(sector / 128) + 1) * 512 + 4 * (sector % 128));
    };
    std::vector<DirectoryEntry> entries;
    for (std::uint32_t sector = le32(file, 48); sector != 0xFFFFFFFE; sector = fatEntry(sector)) {
        for (std::size_t slot = 0; slot < 4; ++slot) {
            const std::size_t at = (sector + 1) * 512 + slot * 128;
            DirectoryEntry e;
            const std::size_t nameBytes = file.at(at + 64) | file.at(at + 65) << 8;
            for (std::size_t i = 0; i + 2 < nameBytes; i += 2)
                e.name.push_back(static_cast<char16_t>(file.at(at + i) | file.at(at + i + 1) << 8));
            e.type = file.at(at + 66);
            e.color = file.at(at + 67);
            e.left = le32(file, at + 68);
            e.right = le32(file, at + 72);
            e.child = le32(file, at + 76);
            entries.push_back(e);
        }
    }
    return entries;
}

std::u16string upper(std::u16string name) {
    for (char16_t& c : name)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return name;
}

bool before(const std::u16string& a, const std::u16string& b) {
    return a.size() != b.size() ? a.size() < b.size() : upper(a) < upper(b);
}

// Checks one storage's tree; gives its names in order.
std::vector<std::u16string> checkTree(const std::vector<DirectoryEntry>& dir, std::uint32_t root) {
    std::vector<std::u16string> inOrder;
    std::vector<int> blackHeights;
    const std::function<void(std::uint32_t, bool, int)> walk = [&](std::uint32_t id, bool parentRed,
                                                                   int blacks) {
        if (id == 0xFFFFFFFF) {
            blackHeights.push_back(blacks);
            return;
        }
        const DirectoryEntry& e = dir.at(id);
        const bool red = e.color == 0;
        EXPECT_FALSE(red && parentRed) << "two reds in a row";
        walk(e.left, red, blacks + (red ? 0 : 1));
        inOrder.push_back(e.name);
        walk(e.right, red, blacks + (red ? 0 : 1));
    };
    if (root != 0xFFFFFFFF) {
        EXPECT_EQ(dir.at(root).color, 1) << "a red root";
    }
    walk(root, false, 0);
    EXPECT_TRUE(std::adjacent_find(blackHeights.begin(), blackHeights.end(),
                                   std::not_equal_to<>()) == blackHeights.end())
        << "paths with different numbers of black nodes";
    EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end(), before)) << "out of order";
    return inOrder;
}

class CompoundFileTest : public ::testing::Test {
  protected:
    fs::path written(const std::function<void(CompoundStorage&)>& fill) {
        MemorySink sink;
        CompoundFile file(sink);
        fill(file.root());
        file.finish();
        return dir.write("file.cfb", sink.bytes());
    }

    test::TempDir dir;
};

TEST_F(CompoundFileTest, EveryStreamReadsBackWholeWhereverItIsPlaced) {
    // Around the mini sector, the mini stream's limit and the sector; 8 MB needs more allocation
    // sectors than the header lists.
    const std::size_t sizes[] = {0,       1,    63,   64,   65,     511,      512,
                                 513,     4095, 4096, 4097, 100000, 1u << 20, (1u << 20) + 3,
                                 8u << 20};
    const Guid classId{0x00020D0B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    const fs::path source = dir.write("source.bin", patterned(5000, 7));
    const fs::path smallSource = dir.write("small.bin", patterned(100, 9));
    std::vector<std::string> expected = {
        "clsid / 00020D0B-0000-0000-C000-000000000046",
        "clsid inner 00020D0B-0000-0000-C000-000000000046",
        streamLine("inner/deeper/last", patterned(3, 1)),
        streamLine("inner/from file", patterned(5000, 7)),
        streamLine("inner/small file", patterned(100, 9)),
    };
    const fs::path file = written([&](CompoundStorage& root) {
        root.setClassId(classId);
        std::uint8_t seed = 0;
        for (const std::size_t size : sizes) {
            const std::string name = "s" + std::to_string(size);
            const Bytes bytes = patterned(size, seed++);
            root.writeStream(name, bytes);
            expected.push_back(streamLine(name, bytes));
        }
        const auto inner = root.addStorage("inner");
        inner->setClassId(classId);
        inner->writeStreamFromFile("from file", source);
        inner->writeStreamFromFile("small file", smallSource);
        inner->addStorage("deeper")->writeStream("last", patterned(3, 1));
    });
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(olefileLines(file, dir.path() / "lines.txt"), expected);
    EXPECT_TRUE(isCopyableCompoundFile(fileBytes(file))) << "libgsf cannot read every stream";
}

TEST_F(CompoundFileTest, SiblingsFormAValidRedBlackSearchTree) {
    for (int count = 1; count <= 40; ++count) {
        const fs::path file = written([&](CompoundStorage& root) {
            // Names of mixed length and case, added out of their sorted order.
            for (int i = count; i > 0; --i)
                root.writeStream((i % 2 ? "name" : "Na") + std::to_string(i * 7919 % 1000),
                                 Bytes{1});
        });
        const std::vector<DirectoryEntry> entries = readDirectory(fileBytes(file));
        ASSERT_EQ(entries.at(0).type, 5);
        EXPECT_EQ(checkTree(entries, entries.at(0).child).size(), static_cast<std::size_t>(count))
            << count << " siblings";
        if (count == 1 || count == 7 || count == 40) {
            EXPECT_EQ(olefileLines(file, dir.path() / "lines.txt").size(),
                      static_cast<std::size_t>(count));
        }
    }
}

TEST_F(CompoundFileTest, WhatTheFormatCannotHoldIsRefused) {
    const struct {
        const char* what;
        std::function<void(CompoundStorage&)> add;
        StoreErrorCode code;
    } cases[] = {
        {"an empty name", [](CompoundStorage& s) { s.writeStream("", {}); },
         StoreErrorCode::InvalidArgument},
        {"32 characters", [](CompoundStorage& s) { s.writeStream(std::string(32, 'a'), {}); },
         StoreErrorCode::InvalidArgument},
        {"a slash", [](CompoundStorage& s) { s.addStorage("a/b"); },
         StoreErrorCode::InvalidArgument},
        {"a name twice, in another case",
         [](CompoundStorage& s) {
             s.writeStream("Same", {});
             s.addStorage("SAME");
         },
         StoreErrorCode::InvalidArgument},
        {"a file that cannot be read",
         [this](CompoundStorage& s) { s.writeStreamFromFile("x", dir.path() / "missing"); },
         StoreErrorCode::Io},
    };
    for (const auto& c : cases) {
        MemorySink sink;
        CompoundFile file(sink);
        try {
            c.add(file.root());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), c.code) << c.what;
        }
    }
    // Thirty-one characters is the longest name.
    MemorySink sink;
    CompoundFile file(sink);
    EXPECT_NO_THROW(file.root().writeStream(std::string(31, 'a'), {}));
}

TEST_F(CompoundFileTest, AnObjectIsCopiedOnlyWhenEveryNameCanBeWritten) {
    const auto object = [](const std::u16string& renamed) {
        MemorySink sink;
        CompoundFile file(sink);
        file.root().writeStream("ab", Bytes{1});
        file.root().addStorage("cd")->writeStream("x", Bytes{2});
        file.finish();
        Bytes bytes = sink.bytes();
        // Renames "cd" in the directory, as damage would: its entry is the third.
        const std::size_t at = (le32(bytes, 48) + 1) * 512 + 2 * 128;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 64, 0);
        for (std::size_t i = 0; i < renamed.size(); ++i) {
            bytes[at + 2 * i] = static_cast<std::uint8_t>(renamed[i]);
            bytes[at + 2 * i + 1] = static_cast<std::uint8_t>(renamed[i] >> 8);
        }
        bytes[at + 64] = static_cast<std::uint8_t>((renamed.size() + 1) * 2);
        return bytes;
    };
    EXPECT_TRUE(isCopyableCompoundFile(object(u"cd")));
    EXPECT_TRUE(isCopyableCompoundFile(object(u"\x01Ole")));
    EXPECT_FALSE(isCopyableCompoundFile(object(u"AB"))) << "two names that fold alike";
    EXPECT_FALSE(isCopyableCompoundFile(object(u"c/")));

    MemorySink sink;
    CompoundFile file(sink);
    EXPECT_TRUE(copyCompoundFile(file.root(), "object", object(u"\x01Ole")));
    EXPECT_FALSE(copyCompoundFile(file.root(), "other", Bytes{1, 2, 3}));
    file.finish();
    const fs::path copy = dir.write("copy.cfb", sink.bytes());
    const std::vector<std::string> expected = {streamLine("object/\x01Ole/x", Bytes{2}),
                                               streamLine("object/ab", Bytes{1})};
    EXPECT_EQ(olefileLines(copy, dir.path() / "lines.txt"), expected);
}

}  // namespace
}  // namespace velmarq::store::msg
