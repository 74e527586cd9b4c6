// Item-building pieces shared by the sample store of the round-trip tests and the mailbox
// generator of the benchmarks: deterministic bytes, recipients in several scripts, and messages
// embedded in messages, staged as the writers stage them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/model/mail_session.h"

namespace velmarq::store::test {

// Deterministic bytes of that size.
std::vector<std::uint8_t> patternBytes(std::size_t size, std::uint32_t seed);

// Four recipients (To, To, Cc, Bcc) with names in Cyrillic, Latin, Japanese and accented Latin.
void addSampleRecipients(IMailItem& item);

struct EmbeddedLevel {
    std::string subject;
    std::string body;
};

// Attaches levels[0] to outer, levels[1] to levels[0], and so on: each level is saved in
// "Deleted Items" first and waits there for its parent, as the writers do, and is removed once
// attached. outer is left unsaved.
void attachNestedMessages(IMailSession& session, IMailStore& store, IMailItem& outer,
                          const std::vector<EmbeddedLevel>& levels);

}  // namespace velmarq::store::test
