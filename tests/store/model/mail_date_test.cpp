// The date a mail is shown with: the submit time, else the delivery time; a zero or
// out-of-range time gives way to the next.
#include "store/model/mail_date.h"

#include <gtest/gtest.h>

#include "store/model/prop_tags.h"

namespace velmarq::store {
namespace {

const FileTime kSent = FileTime::fromUtc(2024, 3, 5, 14, 30, 0);
const FileTime kArrived = FileTime::fromUtc(2024, 3, 5, 14, 31, 0);
const FileTime kZero{0};
const FileTime kPastYear9999{0xFFFF'FFFF'FFFF'FFFFull};

struct DateCase {
    const char* name;
    std::optional<FileTime> submit;
    std::optional<FileTime> delivery;
    std::optional<FileTime> expected;
};

const DateCase kCases[] = {
    {"submit time first", kSent, kArrived, kSent},
    {"delivery time without a submit time", std::nullopt, kArrived, kArrived},
    {"a zero submit time gives way", kZero, kArrived, kArrived},
    {"a submit time past the year 9999 gives way", kPastYear9999, kArrived, kArrived},
    {"neither usable", kZero, kPastYear9999, std::nullopt},
    {"neither there", std::nullopt, std::nullopt, std::nullopt},
    {"dates before 1970 are dates", FileTime::fromUtc(1969, 7, 20, 20, 17, 40), std::nullopt,
     FileTime::fromUtc(1969, 7, 20, 20, 17, 40)},
};

TEST(MailDate, SubmitTimeElseDeliveryTime) {
    for (const DateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MapiMessage message;
        if (c.submit)
            message.props.set(PR_CLIENT_SUBMIT_TIME, *c.submit);
        if (c.delivery)
            message.props.set(PR_MESSAGE_DELIVERY_TIME, *c.delivery);
        EXPECT_EQ(mailDateOf(message), c.expected);
    }
}

}  // namespace
}  // namespace velmarq::store
