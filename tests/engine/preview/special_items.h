// Small builders of decoded contacts, distribution lists and sticky notes for the preview tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pst/item/decoded_item.h"

namespace velmarq::engine::test {

// A contact with an empty contact record and, when given, a subject.
pst::DecodedItem Contact(std::optional<std::string> subject = std::nullopt);

pst::OneOffMember Member(std::optional<std::string> name, std::optional<std::string> address,
                         std::optional<std::string> type);

// A distribution list: a message record only when it has a subject; a member list only when
// either list has members.
pst::DecodedItem DistList(std::optional<std::string> subject, std::vector<pst::OneOffMember> wide,
                          std::vector<pst::OneOffMember> ansi = {});

// A sticky note with a message record holding the subject and plain body given.
pst::DecodedItem Note(std::optional<std::string> subject, std::optional<std::string> body);

}  // namespace velmarq::engine::test
