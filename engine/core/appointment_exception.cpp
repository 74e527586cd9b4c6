/*
 * Recognises an embedded message as a changed occurrence by its message class alone, and picks the
 * subject to show for it.
 */
#include "engine/core/appointment_exception.h"

#include <string_view>

#include "engine/core/listed_row.h"
#include "pst/item/item_kind.h"

namespace velmarq::engine {
namespace {

constexpr std::string_view kAppointmentExceptionClass =
    "IPM.OLE.CLASS.{00061055-0000-0000-C000-000000000046}";

}  // namespace

bool IsAppointmentException(const pst::DecodedItem& message) {
    // Equal lengths turn the prefix match into a whole-string one, so a longer class that merely
    // starts with this text is refused.
    return message.pszMessageClass &&
           message.pszMessageClass->size() == kAppointmentExceptionClass.size() &&
           pst::MatchPrefixNoCase(*message.pszMessageClass, kAppointmentExceptionClass);
}

std::optional<std::string> ExceptionSubject(const pst::DecodedItem& exception,
                                            const pst::DecodedItem& series) {
    // The exception comes first; an empty subject counts as none and falls through to the series.
    for (const pst::DecodedItem* item : {&exception, &series})
        if (std::optional<std::string> subject = SubjectOf(*item); subject && !subject->empty())
            return subject;
    return std::nullopt;
}

}  // namespace velmarq::engine
