// Turns a record file (fields/*.def) into struct members: one member per FIELD and SPECIAL line,
// in the file's order; ALT lines add a tag, not a member.
#pragma once

#include "pst/item/field_types.h"

#define VELMARQ_MEMBER_FIELD(name, conv, tag, flags) ::velmarq::pst::FieldType<Conv::conv> name{};
#define VELMARQ_MEMBER_SPECIAL(name, conv) ::velmarq::pst::FieldType<Conv::conv> name{};
