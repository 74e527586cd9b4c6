// The headers of a MIME message taken from the message's own properties (never from stored
// transport headers, whose lines describe a structure the written file does not have).
#pragma once

#include <gmime/gmime.h>

#include "store/model/mapi_message.h"

namespace velmarq::store::eml {

// From, To, Cc, Bcc, Subject, Date, Message-ID, In-Reply-To, References and MIME-Version. Every
// value is cleaned of control characters and encoded by GMime.
void setMessageHeaders(GMimeMessage* mime, const MapiMessage& message);

}  // namespace velmarq::store::eml
