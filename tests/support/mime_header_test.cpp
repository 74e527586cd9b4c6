// Header text as readpst writes it: folded lines and encoded words in the charsets it uses.
#include <gtest/gtest.h>

#include "tests/support/mime_header.h"

namespace velmarq::test {
namespace {

struct DecodeCase {
    const char* encoded;
    const char* text;
};

class MimeHeaderDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(MimeHeaderDecode, GivesTheUtf8Text) {
    EXPECT_EQ(DecodeEncodedWords(GetParam().encoded), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MimeHeaderDecode,
    ::testing::Values(
        DecodeCase{"Re: plain text ", "Re: plain text "},
        DecodeCase{"=?iso-8859-1?Q?Re:_Solicita_documenta=E7=E3o_n?= =?iso-8859-1?Q?a_DITEC?=",
                   "Re: Solicita documentação na DITEC"},
        DecodeCase{"=?utf-8?B?w6k=?= and =?UTF-8?b?4oKs?=", "é and €"},
        // A charset we do not decode, and a word that is not closed, stay as written.
        DecodeCase{"=?koi8-r?Q?abc?= x", "=?koi8-r?Q?abc?= x"},
        DecodeCase{"=?utf-8?Q?open", "=?utf-8?Q?open"}));

TEST(MimeHeader, ValueJoinsFoldedLinesAndStopsAtTheBody) {
    const std::string message =
        "From: a\r\nsubject: =?utf-8?Q?one?=\r\n =?utf-8?Q?_two?=\r\nTo: b\r\n\r\nbody\r\n";
    EXPECT_EQ(DecodeEncodedWords(HeaderValue(message, "Subject")), "one two");
    EXPECT_EQ(HeaderValue("From: a\n\nSubject: in the body\n", "Subject"), "");
}

}  // namespace
}  // namespace velmarq::test
