#include "pst/item/decoded_item.h"

namespace velmarq::pst {

// Out of line: an attachment owns a DecodedItem, which is complete only here.
AttachmentRecord::AttachmentRecord() = default;
AttachmentRecord::~AttachmentRecord() = default;
AttachmentRecord::AttachmentRecord(AttachmentRecord&&) noexcept = default;
AttachmentRecord& AttachmentRecord::operator=(AttachmentRecord&&) noexcept = default;

void FreeDecodedItem(DecodedItem& item) {
    item = DecodedItem{};
}

}  // namespace velmarq::pst
