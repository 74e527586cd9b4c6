#include "store/model/class_fields.h"

#include <array>

#include "store/model/utf.h"

namespace velmarq::store {
namespace {

struct ClassPrefix {
    std::string_view messageClass;
    ItemClassKind kind;
};

constexpr std::array<ClassPrefix, 5> kClasses{{
    {"IPM.Contact", ItemClassKind::Contact},
    {"IPM.DistList", ItemClassKind::DistList},
    {"IPM.StickyNote", ItemClassKind::StickyNote},
    {"IPM.Task", ItemClassKind::Task},
    {"IPM.TaskRequest", ItemClassKind::Task},
}};

bool isClassOrSubclass(std::string_view messageClass, std::string_view base) {
    if (messageClass.size() < base.size() ||
        !utf::equalsIgnoreAsciiCase(messageClass.substr(0, base.size()), base))
        return false;
    return messageClass.size() == base.size() || messageClass[base.size()] == '.';
}

}  // namespace

ItemClassKind itemClassKind(std::string_view messageClass) {
    for (const auto& entry : kClasses)
        if (isClassOrSubclass(messageClass, entry.messageClass))
            return entry.kind;
    return ItemClassKind::Other;
}

const char* itemClassKindName(ItemClassKind kind) {
    switch (kind) {
        case ItemClassKind::Contact:
            return "contact";
        case ItemClassKind::Task:
            return "task";
        case ItemClassKind::StickyNote:
            return "sticky note";
        case ItemClassKind::DistList:
            return "distribution list";
        case ItemClassKind::Other:
            break;
    }
    return "other item";
}

std::span<const ClassFieldRow> classFieldRows(ItemClassKind kind) {
    switch (kind) {
        case ItemClassKind::Contact:
            return contactFieldRows();
        case ItemClassKind::Task:
            return taskFieldRows();
        case ItemClassKind::StickyNote:
            return stickyNoteFieldRows();
        case ItemClassKind::DistList:
            return distListFieldRows();
        case ItemClassKind::Other:
            break;
    }
    return {};
}

const ClassFieldRow* findClassField(ItemClassKind kind, std::uint32_t field) {
    for (const auto& row : classFieldRows(kind))
        if (row.field == field)
            return &row;
    return nullptr;
}

}  // namespace velmarq::store
