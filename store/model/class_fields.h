// The item-class-specific fields (0x6004xxxx): the same number means one thing on a contact,
// another on a task, a sticky note or a distribution list, so each class has its own table and an
// item looks a field up in the table of its message class.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/model/property_target.h"

namespace velmarq::store {

enum class ItemClassKind : std::uint8_t { Other, Contact, Task, StickyNote, DistList };

// By the message class: the class itself or one of its subclasses ("IPM.Contact.Custom"),
// compared without regard to the case of A to Z. Task requests count as tasks.
ItemClassKind itemClassKind(std::string_view messageClass);
const char* itemClassKindName(ItemClassKind kind);

enum class FieldRule : std::uint8_t {
    Plain,              // the value, converted to the target's type
    PercentToFraction,  // a whole percentage 0 to 100 stored as the fraction 0.0 to 1.0
    ListName,           // the list's name: also its subject and display name
};

struct ClassFieldRow {
    std::uint32_t field;
    const char* name;  // the canonical name of the target, for records and messages
    PropertyTarget target;
    PropertyTarget also{};  // a second property that takes the same value, when it exists
    FieldRule rule = FieldRule::Plain;
};

std::span<const ClassFieldRow> contactFieldRows();
std::span<const ClassFieldRow> taskFieldRows();
std::span<const ClassFieldRow> stickyNoteFieldRows();
std::span<const ClassFieldRow> distListFieldRows();

std::span<const ClassFieldRow> classFieldRows(ItemClassKind kind);
// The row of that field for that class, or null.
const ClassFieldRow* findClassField(ItemClassKind kind, std::uint32_t field);

}  // namespace velmarq::store
