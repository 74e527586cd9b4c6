#include "engine/write/decode_losses.h"

namespace velmarq::engine {
namespace {

struct Loss {
    bool pst::ItemDecodeNotes::*noted;
    const char* reason;
};

// Attachment objects and embedded messages that could not be read are named by the attachment
// writers, one by one; these are the losses no writer sees.
constexpr Loss kLosses[] = {
    {&pst::ItemDecodeNotes::propertiesIncomplete,
     "properties: some could not be read from the source"},
    {&pst::ItemDecodeNotes::subnodesUnreadable,
     "sub-nodes: the attachments and values kept in them could not be read from the source"},
    {&pst::ItemDecodeNotes::recipientTableUnreadable,
     "recipients: their table could not be read from the source"},
    {&pst::ItemDecodeNotes::attachmentTableUnreadable,
     "attachments: their table could not be read from the source"},
};

}  // namespace

std::vector<std::string> DecodeLosses(const pst::ItemDecodeNotes& notes) {
    std::vector<std::string> out;
    for (const Loss& loss : kLosses)
        if (notes.*loss.noted)
            out.emplace_back(loss.reason);
    return out;
}

}  // namespace velmarq::engine
