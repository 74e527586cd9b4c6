// The subject prefix and normalized subject that a store derives from PR_SUBJECT.
#pragma once

#include <string>
#include <string_view>

namespace velmarq::store {

struct SubjectParts {
    std::string prefix;      // "RE: ", or "" when the subject has none
    std::string normalized;  // the subject after the prefix and its blanks
};

// A prefix is one to three characters, none a digit, blank, colon or other ASCII punctuation,
// followed by a colon and at least one blank ([MS-OXCMAIL] 2.2.3.2.6.1); the prefix is those
// characters and ": ".
SubjectParts splitSubject(std::string_view subject);

}  // namespace velmarq::store
