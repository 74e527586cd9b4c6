// Where each block and B-tree page of a file being written goes, one after the other from the end
// of the first map pages (0x4800, or 0x23000 with 4 KB pages), and the allocation maps that record
// it (allocation_map.h). A structure never straddles the map
// pages at a section's start: one that does not fit before them goes after them, and what is
// left of the section stays free. Only the current section's map is held in memory; it is written
// when the file leaves the section. At the end the file is completed to the end of its last
// section, as Outlook's files are.
#pragma once

#include <cstdint>
#include <vector>

#include "pst/ndb/header.h"
#include "pst/ndb/layout.h"
#include "store/pst/allocation_map.h"
#include "store/pst/output_sink.h"

namespace velmarq::store {

enum class AllocationMaps : std::uint8_t {
    Written,  // a file for its readers: maps kept, sections completed
    Absent,   // test fixtures: structures back to back, the map pages left empty
};

// The header fields that describe the space of a finished file.
struct SpaceSummary {
    std::uint64_t fileEof = 0;                                              // ibFileEof
    std::uint64_t amapLast = 0;                                             // ibAMapLast
    std::uint64_t amapFree = 0;                                             // cbAMapFree
    std::uint64_t pmapFree = 0;                                             // cbPMapFree
    pst::HeaderFreeMap freeMap = pst::HeaderContents::filledFreeMap();      // rgbFM
    pst::HeaderFreeMap freePageMap = pst::HeaderContents::filledFreeMap();  // rgbFP
};

class FileSpace {
  public:
    // Where content starts without maps, and with the maps of 512-byte pages: after the first
    // AMap and PMap pages. With maps, mapGeometry(layout).firstContent() in general.
    static constexpr std::uint64_t kFirstContent = kFirstAMapIb + 2 * kMapPageSize;

    // Map pages go to the sink.
    FileSpace(const pst::Layout& layout, OutputSink& sink, AllocationMaps maps);

    // The offset for a block of that span (a multiple of the block alignment) or for a page.
    std::uint64_t placeBlock(std::uint64_t span);
    std::uint64_t placePage();

    // The end of what has been placed.
    std::uint64_t end() const { return cursor_; }

    // Writes the remaining maps, completes the file and describes it. Nothing is placed after.
    SpaceSummary finish();

  private:
    std::uint64_t place(std::uint64_t size, std::uint64_t alignment);
    void openSection(std::uint64_t section);
    void closeSection();
    void writeMapPage(std::uint8_t ptype, std::uint64_t ib, ConstMapBits bits);

    const pst::Layout& layout_;
    const MapGeometry& geometry_;
    OutputSink& sink_;
    AllocationMaps maps_;
    std::uint64_t cursor_;
    std::uint64_t section_ = 0;
    std::vector<std::uint8_t> bits_;  // the current section's AMap
    std::uint64_t amapFree_ = 0;
    std::vector<std::uint8_t> longestRuns_;  // per closed section, capped at 255: FMap bytes
    bool finished_ = false;
};

}  // namespace velmarq::store
