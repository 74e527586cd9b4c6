// Sticky-note fields (window geometry and colour, [MS-OXONOTE]) and the distribution-list name.

#include "store/model/class_fields.h"
#include "store/model/named_props.h"
#include "store/model/prop_tags.h"

namespace velmarq::store {
namespace {

constexpr PropertyTarget note(std::uint32_t lid) {
    return namedTarget(PSETID_Note, lid, PT_LONG);
}

constexpr ClassFieldRow kStickyNoteFields[] = {
    {0x60040000, "PidLidNoteWidth", note(0x8B02)}, {0x60040002, "PidLidNoteHeight", note(0x8B03)},
    {0x60040004, "PidLidNoteY", note(0x8B05)},     {0x60040006, "PidLidNoteX", note(0x8B04)},
    {0x60040008, "PidLidNoteColor", note(0x8B00)},
};

constexpr ClassFieldRow kDistListFields[] = {
    {0x60040002, "PidLidDistributionListName", PidLidDistributionListName,
     fixedTarget(PR_DISPLAY_NAME), FieldRule::ListName},
};

}  // namespace

std::span<const ClassFieldRow> stickyNoteFieldRows() {
    return kStickyNoteFields;
}
std::span<const ClassFieldRow> distListFieldRows() {
    return kDistListFields;
}

}  // namespace velmarq::store
