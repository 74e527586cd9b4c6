#include "store/pst/file_space.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "store/pst/write_error.h"

namespace velmarq::store {

namespace {

constexpr std::uint8_t kFreeMapCap = 0xFF;

std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// PMaps and FPMaps say "nothing free here": every page is taken from the AMap directly.
constexpr std::array<std::uint8_t, kMapBitsSize> allSet() {
    std::array<std::uint8_t, kMapBitsSize> bits{};
    for (auto& b : bits)
        b = 0xFF;
    return bits;
}
constexpr std::array<std::uint8_t, kMapBitsSize> kAllSet = allSet();

}  // namespace

FileSpace::FileSpace(const pst::Layout& layout, OutputSink& sink, AllocationMaps maps)
    : layout_(layout),
      geometry_(mapGeometry(layout)),
      sink_(sink),
      maps_(maps),
      cursor_(maps == AllocationMaps::Written ? geometry_.firstContent() : kFirstContent),
      bits_(geometry_.bitsSize) {
    if (maps_ == AllocationMaps::Written)
        openSection(0);
}

std::uint64_t FileSpace::placeBlock(std::uint64_t span) {
    return place(span, layout_.blockAlignment);
}

std::uint64_t FileSpace::placePage() {
    return place(layout_.page.size, layout_.page.size);
}

std::uint64_t FileSpace::place(std::uint64_t size, std::uint64_t alignment) {
    if (finished_)
        throw std::logic_error("the file's space is already complete");
    if (size == 0 || size % alignment != 0 || size > geometry_.sectionSize() / 2)
        throw std::invalid_argument("a structure of that size is not placed");
    std::uint64_t ib = alignUp(cursor_, alignment);
    if (maps_ == AllocationMaps::Written) {
        if (ib + size > geometry_.sectionStart(section_ + 1)) {
            closeSection();
            openSection(section_ + 1);
            ib = alignUp(cursor_, alignment);
        }
        const std::uint64_t first = (ib - geometry_.sectionStart(section_)) / geometry_.unit;
        setUnits(bits_, static_cast<std::uint32_t>(first),
                 static_cast<std::uint32_t>(alignUp(size, geometry_.unit) / geometry_.unit));
    }
    cursor_ = ib + size;
    return ib;
}

void FileSpace::openSection(std::uint64_t section) {
    if (layout_.isAnsi() && section >= kFirstFPMapSection)
        throw PstWriteError("an ANSI PST cannot grow past its 2 GB limit (" +
                                std::to_string(sectionStart(kFirstFPMapSection)) + " bytes)",
                            0, PstWriteError::Reason::SizeLimit);
    section_ = section;
    std::fill(bits_.begin(), bits_.end(), std::uint8_t{0});
    const SectionMaps maps = geometry_.mapsOf(section);
    setUnits(bits_, 0, maps.pageCount() * geometry_.unitsPerPage());
    cursor_ = geometry_.sectionStart(section) + maps.pageCount() * geometry_.pageSize;
}

// The maps of a section are written as the file leaves it; the FMap, which describes sections
// still to come, by finish().
void FileSpace::closeSection() {
    const SectionMaps maps = geometry_.mapsOf(section_);
    writeMapPage(kPtypeAMap, geometry_.sectionStart(section_), bits_);
    if (maps.pmap)
        writeMapPage(kPtypePMap, maps.pageIb(section_, kPtypePMap), kAllSet);
    if (maps.fpmap)
        writeMapPage(kPtypeFPMap, maps.pageIb(section_, kPtypeFPMap), kAllSet);
    amapFree_ += std::uint64_t{clearUnitCount(bits_)} * geometry_.unit;
    longestRuns_.push_back(
        static_cast<std::uint8_t>(std::min<std::uint32_t>(longestClearRun(bits_), kFreeMapCap)));
}

void FileSpace::writeMapPage(std::uint8_t ptype, std::uint64_t ib, ConstMapBits bits) {
    std::vector<std::uint8_t> page(geometry_.pageSize);
    encodeMapPage(layout_, ptype, ib, bits, page);
    sink_.writeAt(ib, page);
}

SpaceSummary FileSpace::finish() {
    if (finished_)
        throw std::logic_error("the file's space is already complete");
    finished_ = true;
    SpaceSummary out;
    if (maps_ == AllocationMaps::Absent) {
        out.fileEof = cursor_;
        out.amapLast = kFirstAMapIb;
        return out;
    }
    closeSection();
    const std::uint64_t sections = section_ + 1;
    for (std::uint64_t s = 0; s < sections; ++s) {
        const SectionMaps maps = geometry_.mapsOf(s);
        if (!maps.fmap)
            continue;
        std::array<std::uint8_t, kMapBitsSize> fmap{};  // sections past the end: nothing free
        for (std::uint64_t i = 0; i < kMapBitsSize && s + i < sections; ++i)
            fmap[i] = longestRuns_[s + i];
        writeMapPage(kPtypeFMap, maps.pageIb(s, kPtypeFMap), fmap);
    }
    out.fileEof = geometry_.sectionStart(sections);
    if (cursor_ < out.fileEof) {
        const std::uint8_t zero = 0;  // the file's last byte gives it its full length
        sink_.writeAt(out.fileEof - 1, std::span(&zero, 1));
    }
    out.amapLast = geometry_.sectionStart(section_);
    out.amapFree = amapFree_;
    out.pmapFree = 0;
    if (geometry_.pageMaps)  // the header's free map stands for the FMap pages
        for (std::uint64_t i = 0; i < kHeaderFMapSections; ++i)
            out.freeMap[i] = i < sections ? longestRuns_[i] : 0;
    return out;
}

}  // namespace velmarq::store
