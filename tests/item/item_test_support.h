// Rows of cells as the heap parser gives them, written in a line each, for the dispatcher tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pst/item/property_dispatch.h"
#include "pst/ltp/name_to_id_map.h"
#include "pst/ltp/property_types.h"
#include "tests/support/ltp_fixtures.h"

namespace velmarq::test {

inline std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

inline pst::PropertyCell cell(std::uint16_t id, std::uint16_t type,
                              std::vector<std::uint8_t> value) {
    pst::PropertyCell c;
    c.storedId = id;
    c.id = id;
    c.type = type;
    c.value = std::move(value);
    return c;
}
inline pst::PropertyCell unicodeCell(std::uint16_t id, const char* text) {
    return cell(id, pst::PT_UNICODE, utf16(text));
}
inline pst::PropertyCell ansiCell(std::uint16_t id, const std::string& text) {
    return cell(id, pst::PT_STRING8, bytesOf(text));
}
inline pst::PropertyCell longCell(std::uint16_t id, std::uint32_t v) {
    return cell(id, pst::PT_LONG, le32(v));
}
// A cell whose value could not be read.
inline pst::PropertyCell missingCell(std::uint16_t id, std::uint16_t type) {
    pst::PropertyCell c = cell(id, type, {});
    c.state = pst::ValueState::MissingSubnode;
    return c;
}
// A named property as the map resolves it: stored at storedId, standing for entry.
inline pst::PropertyCell namedCell(pst::PropertyCell c, const pst::NamedPropEntry& entry) {
    c.named = &entry;
    c.id = entry.kind == pst::NamedKind::Numeric ? entry.lid : pst::kStringNamedId;
    return c;
}
inline pst::NamedPropEntry numericName(std::uint16_t storedId, std::uint16_t lid) {
    pst::NamedPropEntry e;
    e.kind = pst::NamedKind::Numeric;
    e.propId = storedId;
    e.lid = lid;
    e.dwPropertyId = lid;
    return e;
}
inline pst::NamedPropEntry stringName(std::uint16_t storedId, const char* name) {
    pst::NamedPropEntry e;
    e.kind = pst::NamedKind::String;
    e.propId = storedId;
    e.name = name;
    return e;
}

inline pst::PropertyRow rowOf(std::vector<pst::PropertyCell> cells) {
    pst::PropertyRow row;
    row.cells = std::move(cells);
    return row;
}

// The four variants: ANSI or Unicode file, normal scan or "Advance Scan".
inline std::vector<pst::DecodeProfile> allProfiles() {
    return {{true, false}, {true, true}, {false, false}, {false, true}};
}

inline pst::ParseSettings settingsFor(pst::DecodeProfile profile = {}) {
    return {profile, false, {}};
}

inline pst::DecodedItem parsed(std::vector<pst::PropertyCell> cells,
                               pst::ParseSettings settings = settingsFor()) {
    pst::DecodedItem item;
    pst::ParsePropertyContext(rowOf(std::move(cells)), item, nullptr, settings);
    return item;
}

// A multi-valued string value: count, offsets, then the strings as UTF-16.
inline std::vector<std::uint8_t> multiString(const std::vector<std::string>& values) {
    std::vector<std::uint8_t> out = le32(static_cast<std::uint32_t>(values.size()));
    std::uint32_t at = 4 + 4 * static_cast<std::uint32_t>(values.size());
    std::vector<std::uint8_t> strings;
    for (const auto& v : values) {
        const auto o = le32(at + static_cast<std::uint32_t>(strings.size()));
        out.insert(out.end(), o.begin(), o.end());
        const auto u = utf16(v.c_str());
        strings.insert(strings.end(), u.begin(), u.end());
    }
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

}  // namespace velmarq::test
