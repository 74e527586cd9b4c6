// Fills the texts of the previews: a fixed form with "%s" places, taken as it stands, and the
// values put in those places in order. Values are never read as forms, so a "%" in a name stays
// a "%".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace velmarq::engine {

// The form with its n-th "%s" replaced by the n-th value; a place without a value stays empty.
std::string FormatText(std::string_view form, std::initializer_list<std::string_view> values);

}  // namespace velmarq::engine
