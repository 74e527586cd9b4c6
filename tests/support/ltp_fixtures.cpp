#include "tests/support/ltp_fixtures.h"

#include <algorithm>

#include "pst/core/endian.h"
#include "pst/ltp/property_types.h"

namespace velmarq::test {

std::uint64_t addHeap(PstBuilder& builder, const std::vector<std::vector<std::uint8_t>>& pages,
                      bool asTree) {
    if (pages.size() == 1 && !asTree)
        return builder.addBlock(pages[0]);
    std::vector<std::uint64_t> ids;
    std::uint32_t total = 0;
    for (const auto& page : pages) {
        ids.push_back(builder.addBlock(page));
        total += static_cast<std::uint32_t>(page.size());
    }
    return builder.addXBlock(ids, total);
}

std::uint64_t addRowMatrix(PstBuilder& builder, const pst::EncodedHeap& table) {
    return addHeap(builder, table.rowMatrixBlocks);
}

std::uint64_t addSubnodeList(PstBuilder& builder, const pst::Layout& layout,
                             std::vector<pst::SlEntry> entries) {
    return builder.addSubnodeBlock(pst::encodeSlBlock(layout, entries));
}

std::vector<std::uint8_t> utf16(const char* text) {
    std::vector<std::uint8_t> out;
    for (const char* c = text; *c; ++c) {
        out.push_back(static_cast<std::uint8_t>(*c));
        out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> le32(std::uint32_t v) {
    std::vector<std::uint8_t> out(4);
    pst::storeLe<std::uint32_t>(out, 0, v);
    return out;
}

std::vector<std::uint8_t> le64(std::uint64_t v) {
    std::vector<std::uint8_t> out(8);
    pst::storeLe<std::uint64_t>(out, 0, v);
    return out;
}

pst::PropertyToWrite textProperty(std::uint16_t id, const char* text) {
    return {id, pst::PT_UNICODE, {utf16(text), 0, std::nullopt}};
}

pst::PropertyToWrite longProperty(std::uint16_t id, std::uint32_t v) {
    return {id, pst::PT_LONG, {le32(v), 0, std::nullopt}};
}

pst::PropertyToWrite binaryProperty(std::uint16_t id, std::vector<std::uint8_t> bytes) {
    return {id, pst::PT_BINARY, {std::move(bytes), 0, std::nullopt}};
}

std::uint64_t addPropertyContext(PstBuilder& builder, const pst::Layout& layout,
                                 std::vector<pst::PropertyToWrite> properties) {
    std::sort(properties.begin(), properties.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    return addHeap(builder, pst::encodePropertyContext(layout, properties).pages);
}

std::uint64_t addFolderContext(PstBuilder& builder, const pst::Layout& layout, const char* name,
                               std::uint32_t contentCount) {
    return addPropertyContext(
        builder, layout,
        {textProperty(0x3001, name), longProperty(0x3602, contentCount), longProperty(0x3603, 0)});
}

std::uint64_t addMessageContext(PstBuilder& builder, const pst::Layout& layout,
                                const char* messageClass, const char* subject, const char* body) {
    std::vector<pst::PropertyToWrite> properties = {textProperty(0x001A, messageClass),
                                                    textProperty(0x0037, subject)};
    if (body)
        properties.push_back(textProperty(0x1000, body));
    return addPropertyContext(builder, layout, std::move(properties));
}

}  // namespace velmarq::test
