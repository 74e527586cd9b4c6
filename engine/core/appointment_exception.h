// The changed occurrences of a recurring appointment: the appointment holds each as an embedded
// message of a class of its own, which the decoder files as mail.
#pragma once

#include <optional>
#include <string>

#include "pst/item/decoded_item.h"

namespace velmarq::engine {

// True for an embedded message of the exception class.
bool IsAppointmentException(const pst::DecodedItem& message);

// What names an exception: its own subject, else the subject of the series it belongs to (an
// exception stores only what it changed); none when neither has one.
std::optional<std::string> ExceptionSubject(const pst::DecodedItem& exception,
                                            const pst::DecodedItem& series);

}  // namespace velmarq::engine
