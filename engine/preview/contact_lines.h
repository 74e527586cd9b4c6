// The labelled lines of a contact's preview text: which value each shows, its line form (appended
// to the preview text) and its short form (offered to the contact view's detail lines), in the
// order the preview lists them. Forms are the program's own texts, kept byte for byte.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "pst/item/decoded_item.h"

namespace velmarq::engine {

struct ContactLine {
    // The value shown; null for the subject line, whose value is the item's subject.
    std::optional<std::string> pst::ContactRecord::*value = nullptr;
    std::string lineForm;   // " <label> : %s\r\n"
    std::string shortForm;  // "<label> : %s", but for seven labels that place the colon otherwise
};

// The 81 lines of a contact, in table order.
std::span<const ContactLine> ContactLines();

// The subject line, listed after all the others.
const ContactLine& ContactSubjectLine();

// The lines in the order a contact of the source file lists them: ANSI files bring the company's
// main phone, the company name and the two business phones right after the e-mail addresses.
std::span<const ContactLine* const> ContactLinesInOrder(bool ansiSource);

}  // namespace velmarq::engine
