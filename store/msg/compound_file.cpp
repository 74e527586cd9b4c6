#include "store/msg/compound_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "store/model/store_error.h"
#include "store/model/utf.h"

namespace velmarq::store::msg {

namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint64_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kFatEntriesPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderFatEntries = 109;
constexpr std::uint32_t kDifatEntriesPerSector = kFatEntriesPerSector - 1;  // the last chains
constexpr std::uint32_t kEntrySize = 128;
constexpr std::uint32_t kEntriesPerSector = kSectorSize / kEntrySize;
constexpr std::size_t kLongestName = 31;  // UTF-16 units, before the terminator
// A file of 512-byte sectors holds no stream above 2 GB.
constexpr std::uint64_t kLargestStream = std::uint64_t{1} << 31;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;

constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

enum : std::uint8_t { kStorageObject = 1, kStreamObject = 2, kRootObject = 5 };
enum : std::uint8_t { kRed = 0, kBlack = 1 };

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

void putLe16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void putLe32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putLe64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t sectorsFor(std::uint64_t bytes, std::uint64_t unit) {
    return (bytes + unit - 1) / unit;
}

[[noreturn]] void refuse(StoreErrorCode code, const std::string& what) {
    throw StoreError(code, what);
}

// The name in UTF-16 units; nothing when the format cannot hold it.
std::optional<std::u16string> unitsOf(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    utf::appendUtf16Le(bytes, name);
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    const bool illegal = std::any_of(units.begin(), units.end(), [](char16_t c) {
        return c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0;
    });
    if (units.empty() || units.size() > kLongestName || illegal)
        return std::nullopt;
    return units;
}

// The directory's order of siblings: shorter names first, then by upper case. Only the letters
// a to z are folded; every name this writer makes sorts the same under the full folding, and an
// object copied from another file is kept as bytes when two of its names fold alike.
char16_t folded(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

bool sortsBefore(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i]))
            return folded(a[i]) < folded(b[i]);
    }
    return false;
}

}  // namespace

std::optional<std::u16string> CompoundNameKey(const std::string& name) {
    std::optional<std::u16string> units = unitsOf(name);
    if (units)
        std::transform(units->begin(), units->end(), units->begin(), folded);
    return units;
}

struct CompoundLayout {
    struct Entry {
        std::u16string name;
        std::uint8_t type = kStreamObject;
        std::array<std::uint8_t, 16> classId{};
        std::uint32_t start = kEndOfChain;
        std::uint64_t size = 0;
        std::vector<std::uint32_t> children;
        std::uint32_t left = kNoStream;
        std::uint32_t right = kNoStream;
        std::uint32_t child = kNoStream;
        std::uint8_t color = kBlack;
    };

    explicit CompoundLayout(OutputSink& out) : sink(out) {
        Entry root;
        root.name = u"Root Entry";
        root.type = kRootObject;
        entries.push_back(std::move(root));
    }

    OutputSink& sink;
    std::vector<Entry> entries;
    std::vector<std::uint32_t> fat;        // one entry per sector written so far
    std::vector<std::uint8_t> miniStream;  // whole mini sectors
    std::vector<std::uint32_t> miniFat;
    std::uint64_t streamBytesLeft = 0;  // of the big stream being written
    bool finished = false;

    std::uint32_t add(std::uint32_t parent, const std::string& name, std::uint8_t type) {
        if (finished)
            refuse(StoreErrorCode::InvalidState, "the compound file is complete already");
        std::optional<std::u16string> units = unitsOf(name);
        if (!units)
            refuse(StoreErrorCode::InvalidArgument,
                   "a compound file cannot hold the name \"" + name + "\"");
        Entry entry;
        entry.name = std::move(*units);
        entry.type = type;
        for (const std::uint32_t sibling : entries[parent].children) {
            if (!sortsBefore(entries[sibling].name, entry.name) &&
                !sortsBefore(entry.name, entries[sibling].name))
                refuse(StoreErrorCode::InvalidArgument,
                       "a compound file storage cannot hold two objects named \"" + name + "\"");
        }
        if (entries.size() >= kNoStream - 5)
            refuse(StoreErrorCode::InvalidArgument, "too many objects for a compound file");
        const auto index = static_cast<std::uint32_t>(entries.size());
        entries.push_back(std::move(entry));
        entries[parent].children.push_back(index);
        return index;
    }

    std::uint64_t sectorOffset(std::uint64_t sector) const { return (sector + 1) * kSectorSize; }

    void checkSectorsLeft(std::uint64_t more) const {
        if (fat.size() + more > kLastRegularSector)
            refuse(StoreErrorCode::InvalidArgument, "the compound file would be too large");
    }

    // A run of whole sectors after the last one, chained one to the next; its first sector.
    std::uint32_t allocateRun(std::uint64_t count) {
        checkSectorsLeft(count);
        const auto first = static_cast<std::uint32_t>(fat.size());
        for (std::uint64_t i = 1; i < count; ++i)
            fat.push_back(first + static_cast<std::uint32_t>(i));
        fat.push_back(kEndOfChain);
        return first;
    }

    // Writes bytes of the current big stream at `offset`, and the padding to its last sector's
    // end once the whole stream is written, so that the file's writes stay contiguous.
    void writeStreamBytes(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        sink.writeAt(offset, bytes);
        streamBytesLeft -= bytes.size();
        const std::uint64_t end = offset + bytes.size();
        if (streamBytesLeft == 0 && end % kSectorSize != 0) {
            static constexpr std::array<std::uint8_t, kSectorSize> zeros{};
            sink.writeAt(end, std::span(zeros).first(kSectorSize - end % kSectorSize));
        }
    }

    // Places a stream of `size` bytes: in the mini stream when small, else in a new run of
    // sectors whose first offset is returned (0 for a small stream).
    std::uint64_t placeStream(std::uint32_t entry, std::uint64_t size) {
        if (size > kLargestStream)
            refuse(StoreErrorCode::InvalidArgument,
                   "a stream of more than 2 GB cannot be held in a compound file");
        Entry& e = entries[entry];
        e.size = size;
        if (size == 0)
            return 0;
        if (size < kMiniStreamCutoff) {
            const auto count = sectorsFor(size, kMiniSectorSize);
            const auto first = static_cast<std::uint32_t>(miniFat.size());
            for (std::uint64_t i = 1; i < count; ++i)
                miniFat.push_back(first + static_cast<std::uint32_t>(i));
            miniFat.push_back(kEndOfChain);
            e.start = first;
            return 0;
        }
        e.start = allocateRun(sectorsFor(size, kSectorSize));
        streamBytesLeft = size;
        return sectorOffset(e.start);
    }

    void appendMini(std::span<const std::uint8_t> bytes) {
        miniStream.insert(miniStream.end(), bytes.begin(), bytes.end());
        miniStream.resize(sectorsFor(miniStream.size(), kMiniSectorSize) * kMiniSectorSize, 0);
    }

    void finish();
    void linkSiblings(Entry& storage);
    std::uint32_t writeRunOf(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> directoryBytes() const;
};

// Siblings as a balanced search tree, colored so that it is a valid red-black tree: nodes on the
// deepest level are red, the rest black. Splitting at the middle keeps every empty link within
// one level of the deepest, so each path counts the same number of black nodes.
void CompoundLayout::linkSiblings(Entry& storage) {
    std::vector<std::uint32_t> sorted = storage.children;
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        return sortsBefore(entries[a].name, entries[b].name);
    });
    int deepest = -1;
    for (std::size_t n = sorted.size(); n > 0; n /= 2)
        ++deepest;
    struct Builder {
        CompoundLayout& file;
        const std::vector<std::uint32_t>& sorted;
        int deepest;
        std::uint32_t build(std::size_t begin, std::size_t end, int depth) {
            if (begin >= end)
                return kNoStream;
            const std::size_t middle = begin + (end - begin) / 2;
            Entry& node = file.entries[sorted[middle]];
            node.left = build(begin, middle, depth + 1);
            node.right = build(middle + 1, end, depth + 1);
            node.color = depth == deepest && depth > 0 ? kRed : kBlack;
            return sorted[middle];
        }
    };
    storage.child = Builder{*this, sorted, deepest}.build(0, sorted.size(), 0);
}

std::uint32_t CompoundLayout::writeRunOf(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return kEndOfChain;
    const std::uint32_t first = allocateRun(sectorsFor(bytes.size(), kSectorSize));
    streamBytesLeft = bytes.size();
    writeStreamBytes(sectorOffset(first), bytes);
    return first;
}

std::vector<std::uint8_t> CompoundLayout::directoryBytes() const {
    const std::size_t slots = sectorsFor(entries.size(), kEntriesPerSector) * kEntriesPerSector;
    std::vector<std::uint8_t> out(slots * kEntrySize, 0);
    for (std::size_t i = 0; i < slots; ++i) {
        std::uint8_t* at = out.data() + i * kEntrySize;
        if (i >= entries.size()) {  // an unused slot: no name, no links
            putLe32(at + 68, kNoStream);
            putLe32(at + 72, kNoStream);
            putLe32(at + 76, kNoStream);
            continue;
        }
        const Entry& e = entries[i];
        for (std::size_t c = 0; c < e.name.size(); ++c)
            putLe16(at + 2 * c, static_cast<std::uint16_t>(e.name[c]));
        putLe16(at + 64, static_cast<std::uint16_t>((e.name.size() + 1) * 2));
        at[66] = e.type;
        at[67] = e.color;
        putLe32(at + 68, e.left);
        putLe32(at + 72, e.right);
        putLe32(at + 76, e.child);
        std::memcpy(at + 80, e.classId.data(), e.classId.size());
        const bool stream = e.type != kStorageObject;
        putLe32(at + 116, stream ? e.start : 0);
        putLe64(at + 120, stream ? e.size : 0);
    }
    return out;
}

void CompoundLayout::finish() {
    finished = true;
    for (Entry& e : entries)
        if (e.type != kStreamObject)
            linkSiblings(e);
    entries[0].color = kBlack;

    Entry& root = entries[0];
    root.size = miniStream.size();
    root.start = writeRunOf(miniStream);

    std::vector<std::uint8_t> table(sectorsFor(miniFat.size() * 4, kSectorSize) * kSectorSize,
                                    0xFF);
    for (std::size_t i = 0; i < miniFat.size(); ++i)
        putLe32(table.data() + 4 * i, miniFat[i]);
    const std::uint32_t miniFatStart = writeRunOf(table);
    const auto miniFatSectors = static_cast<std::uint32_t>(table.size() / kSectorSize);
    const std::uint32_t directoryStart = writeRunOf(directoryBytes());

    // The allocation table covers itself and the sectors that list it: grow both until they
    // hold every sector.
    const std::uint64_t used = fat.size();
    std::uint64_t fatSectors = 0;
    std::uint64_t difatSectors = 0;
    for (;;) {
        const std::uint64_t needFat =
            sectorsFor(used + fatSectors + difatSectors, kFatEntriesPerSector);
        const std::uint64_t needDifat =
            needFat > kHeaderFatEntries
                ? sectorsFor(needFat - kHeaderFatEntries, kDifatEntriesPerSector)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    checkSectorsLeft(fatSectors + difatSectors);
    const auto fatStart = static_cast<std::uint32_t>(used);
    const auto difatStart = static_cast<std::uint32_t>(used + fatSectors);
    fat.insert(fat.end(), fatSectors, kFatSector);
    fat.insert(fat.end(), difatSectors, kDifatSector);

    std::vector<std::uint8_t> tail((fatSectors + difatSectors) * kSectorSize, 0xFF);
    for (std::size_t i = 0; i < fat.size(); ++i)
        putLe32(tail.data() + 4 * i, fat[i]);
    for (std::uint64_t d = 0; d < difatSectors; ++d) {
        std::uint8_t* at = tail.data() + (fatSectors + d) * kSectorSize;
        for (std::uint32_t k = 0; k < kDifatEntriesPerSector; ++k) {
            const std::uint64_t listed = kHeaderFatEntries + d * kDifatEntriesPerSector + k;
            if (listed < fatSectors)
                putLe32(at + 4 * k, fatStart + static_cast<std::uint32_t>(listed));
        }
        const bool last = d + 1 == difatSectors;
        putLe32(at + 4 * kDifatEntriesPerSector,
                last ? kEndOfChain : difatStart + static_cast<std::uint32_t>(d + 1));
    }
    sink.writeAt(sectorOffset(fatStart), tail);

    std::array<std::uint8_t, kSectorSize> header{};
    static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), kSignature, sizeof kSignature);
    putLe16(&header[24], 0x003E);  // minor version
    putLe16(&header[26], 0x0003);  // major version: 512-byte sectors
    putLe16(&header[28], 0xFFFE);  // little-endian
    putLe16(&header[30], 9);       // sector shift
    putLe16(&header[32], 6);       // mini sector shift
    putLe32(&header[44], static_cast<std::uint32_t>(fatSectors));
    putLe32(&header[48], directoryStart);
    putLe32(&header[56], static_cast<std::uint32_t>(kMiniStreamCutoff));
    putLe32(&header[60], miniFat.empty() ? kEndOfChain : miniFatStart);
    putLe32(&header[64], miniFatSectors);
    putLe32(&header[68], difatSectors == 0 ? kEndOfChain : difatStart);
    putLe32(&header[72], static_cast<std::uint32_t>(difatSectors));
    for (std::uint32_t k = 0; k < kHeaderFatEntries; ++k)
        putLe32(&header[76 + 4 * k], k < fatSectors ? fatStart + k : kFreeSector);
    sink.writeAt(0, header);
}

CompoundFile::CompoundFile(OutputSink& sink)
    : layout_(std::make_unique<CompoundLayout>(sink)),
      root_(std::make_unique<CompoundStorage>(*layout_, 0)) {}

CompoundFile::~CompoundFile() = default;

void CompoundFile::finish() {
    if (layout_->finished)
        refuse(StoreErrorCode::InvalidState, "the compound file is complete already");
    layout_->finish();
}

void CompoundStorage::setClassId(const Guid& classId) {
    const auto bytes = classId.bytes();
    setClassId(std::span<const std::uint8_t, 16>(bytes));
}

void CompoundStorage::setClassId(std::span<const std::uint8_t, 16> classId) {
    std::copy(classId.begin(), classId.end(), layout_.entries[entry_].classId.begin());
}

void CompoundStorage::writeStream(const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::uint32_t entry = layout_.add(entry_, name, kStreamObject);
    const std::uint64_t offset = layout_.placeStream(entry, bytes.size());
    if (bytes.size() < kMiniStreamCutoff)
        layout_.appendMini(bytes);
    else
        layout_.writeStreamBytes(offset, bytes);
}

void CompoundStorage::writeStreamFromFile(const std::string& name,
                                          const std::filesystem::path& file) {
    const auto unreadable = [&] {
        throw StoreError(StoreErrorCode::Io, "cannot read " + file.string());
    };
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!in || error)
        unreadable();
    std::vector<std::uint8_t> chunk(std::min<std::uintmax_t>(size, kCopyChunk));
    if (size < kMiniStreamCutoff) {
        if (!in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(size)))
            unreadable();
        writeStream(name, chunk);
        return;
    }
    const std::uint32_t entry = layout_.add(entry_, name, kStreamObject);
    std::uint64_t offset = layout_.placeStream(entry, size);
    for (std::uint64_t left = size; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        // A file that shrank while read would leave the stream short of its stated size.
        if (!in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(n)))
            unreadable();
        layout_.writeStreamBytes(offset, std::span(chunk).first(n));
        offset += n;
        left -= n;
    }
}

std::unique_ptr<CompoundStorage> CompoundStorage::addStorage(const std::string& name) {
    return std::make_unique<CompoundStorage>(layout_, layout_.add(entry_, name, kStorageObject));
}

}  // namespace velmarq::store::msg
