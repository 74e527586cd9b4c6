#include "store/model/subject.h"

#include "store/model/utf.h"

namespace velmarq::store {
namespace {

bool canStartPrefix(char32_t c) {
    if (c >= 0x80)
        return c != utf::kReplacement;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter;  // ASCII digits, blanks, punctuation and controls are not prefix characters
}

}  // namespace

SubjectParts splitSubject(std::string_view subject) {
    std::size_t pos = 0;
    for (int count = 1; count <= 3 && pos < subject.size(); ++count) {
        if (!canStartPrefix(utf::decodeNext(subject, pos)))
            break;
        if (pos + 1 < subject.size() && subject[pos] == ':' && subject[pos + 1] == ' ') {
            std::size_t rest = pos + 1;
            while (rest < subject.size() && subject[rest] == ' ')
                ++rest;
            return {std::string(subject.substr(0, pos)) + ": ", std::string(subject.substr(rest))};
        }
    }
    return {"", std::string(subject)};
}

}  // namespace velmarq::store
