#include "tests/support/probes/item_seeds.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pst/ltp/property_types.h"
#include "store/model/rtf_compress.h"
#include "tests/support/ltp_fixtures.h"
#include "tests/support/synthetic_store.h"

namespace velmarq::test {
namespace {

using pst::PropertyToWrite;

// Where the builder puts the first block; the normal scan reads nothing before it.
constexpr std::size_t kFirstBlock = 0x4800;

PropertyToWrite textValue(std::uint16_t id, std::string_view text) {
    return textProperty(id, std::string(text).c_str());
}

// A message node with its properties in one heap block, the RTF body in a sub-node.
void addMessage(PstBuilder& builder, const pst::Layout& layout, std::string_view messageClass,
                std::vector<PropertyToWrite> properties) {
    constexpr std::uint32_t kRtfSubnode = 0x692;
    const auto rtf =
        store::compressRtf(R"({\rtf1\ansi{\fonttbl\f0 Arial;}\f0 Hello \b world\b0\par})");
    properties.push_back(textValue(0x001A, messageClass));
    properties.push_back({0x1009, pst::PT_BINARY, {{}, kRtfSubnode, std::nullopt}});
    const std::uint64_t data = addPropertyContext(builder, layout, std::move(properties));
    const std::uint64_t rtfBlock = builder.addBlock(rtf);
    const std::uint64_t subnodes = addSubnodeList(builder, layout, {{kRtfSubnode, rtfBlock, 0}});
    // A message in a folder of its own: the scan puts it at the top level.
    builder.addNode({kFirstMessageNid, data, subnodes, kFirstMessageNid});
}

std::vector<PropertyToWrite> mailProperties() {
    return {textValue(0x0037, "Quarterly figures"),
            textValue(0x1000, "Hello,\r\nthe figures are attached.\r\n"),
            textValue(0x0C1A, "Ann Example"),
            textValue(0x0065, "ann@example.com"),
            longProperty(0x0017, 2),
            longProperty(0x0E07, 0x11),
            binaryProperty(0x0FFF, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})};
}

std::vector<PropertyToWrite> contactProperties() {
    return {textValue(0x3001, "Bob Builder"), textValue(0x3A06, "Bob"),
            textValue(0x3A11, "Builder"), textValue(0x3A08, "+1 555 0100"),
            textValue(0x3A16, "Example Ltd")};
}

std::vector<PropertyToWrite> appointmentProperties() {
    return {textValue(0x0037, "Planning"), textValue(0x1000, "Room 4"), longProperty(0x0017, 1)};
}

struct Content {
    const char* name;
    void (*add)(PstBuilder&, const pst::Layout&);
};

const Content kContents[] = {
    {"mail",
     [](PstBuilder& b, const pst::Layout& l) { addMessage(b, l, "IPM.Note", mailProperties()); }},
    {"contact", [](PstBuilder& b,
                   const pst::Layout& l) { addMessage(b, l, "IPM.Contact", contactProperties()); }},
    {"appointment",
     [](PstBuilder& b, const pst::Layout& l) {
         addMessage(b, l, "IPM.Appointment", appointmentProperties());
     }},
    {"mailbox",
     [](PstBuilder& b, const pst::Layout&) {
         addMailbox(b, {1, 1});
     }},
};

struct Variant {
    const char* name;
    const pst::Layout& (*layout)();
    pst::CryptMethod crypt;
};

// The layouts an input's first byte picks from.
constexpr std::array<Variant, 3> kVariants{{
    {"unicode", &pst::Layout::unicode, pst::NDB_CRYPT_PERMUTE},
    {"ansi", &pst::Layout::ansi, pst::NDB_CRYPT_NONE},
    {"unicode4k", &pst::Layout::unicode4k, pst::NDB_CRYPT_CYCLIC},
}};

// The first bytes of an empty file of each layout: its header and the space after it.
const std::vector<std::uint8_t>& headerOf(std::size_t variant) {
    static const auto headers = [] {
        std::array<std::vector<std::uint8_t>, kVariants.size()> out;
        for (std::size_t i = 0; i < kVariants.size(); ++i) {
            PstBuilder builder(kVariants[i].layout(), kVariants[i].crypt);
            out[i] = builder.build();
            out[i].resize(kFirstBlock);
        }
        return out;
    }();
    return headers[variant];
}

}  // namespace

std::vector<ItemSeed> SmallItemSeeds() {
    std::vector<ItemSeed> seeds;
    for (std::size_t i = 0; i < kVariants.size(); ++i) {
        const Variant& v = kVariants[i];
        for (const Content& c : kContents) {
            PstBuilder builder(v.layout(), v.crypt);
            c.add(builder, v.layout());
            seeds.push_back({std::string(v.name) + "_" + c.name, static_cast<std::uint8_t>(i),
                             builder.build()});
        }
    }
    return seeds;
}

std::vector<std::uint8_t> ItemFuzzInput(const ItemSeed& seed) {
    const std::size_t rest = seed.file.size() > kFirstBlock ? seed.file.size() - kFirstBlock : 0;
    std::vector<std::uint8_t> input(1 + rest);
    input[0] = seed.layout;
    std::copy_n(seed.file.end() - static_cast<std::ptrdiff_t>(rest), rest, input.begin() + 1);
    return input;
}

std::vector<std::uint8_t> ItemFuzzFile(std::span<const std::uint8_t> input) {
    const std::size_t variant = input.empty() ? 0 : input[0] % kVariants.size();
    std::vector<std::uint8_t> file = headerOf(variant);
    if (input.size() > 1) {
        const std::span<const std::uint8_t> rest = input.subspan(1);
        const std::size_t at = file.size();
        file.resize(at + rest.size());
        std::copy(rest.begin(), rest.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return file;
}

}  // namespace velmarq::test
