#include "store/model/mail_date.h"

#include "pst/text/filetime.h"
#include "store/model/prop_tags.h"

namespace velmarq::store {

std::optional<FileTime> mailDateOf(const MapiMessage& message) {
    for (const PropTag tag : {PR_CLIENT_SUBMIT_TIME, PR_MESSAGE_DELIVERY_TIME}) {
        const auto* time = message.props.getAs<FileTime>(tag);
        if (time != nullptr && time->ticks != 0 && time->ticks < pst::kFileTimeYear10000)
            return *time;
    }
    return std::nullopt;
}

}  // namespace velmarq::store
