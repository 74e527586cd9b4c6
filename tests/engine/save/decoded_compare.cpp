/*
 * Compares a built item with the copy read back from the saved file and returns one line of text
 * for each difference found. DifferencesAfterRoundTrip starts a Comparison with an empty path
 * prefix. That first looks up the lines of the built item's dump in the copy's dump, then compares
 * multi-valued strings, bodies, one-off members and the recurrence pattern in forms of their own,
 * and last goes through the attachments, where an embedded message leads back into the same steps
 * with a longer prefix. Most steps start from what the built item holds, so a dump value that only
 * the copy has is not reported. The differences collect in one list, in the order they are found.
 */
#include "tests/engine/save/decoded_compare.h"

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/multi_value_strings.h"
#include "engine/core/preview_body.h"
#include "engine/core/preview_text.h"
#include "engine/write/item_bodies.h"
#include "pst/item/item_dump.h"
#include "pst/text/code_page.h"

namespace velmarq::engine::test {
namespace {

// "path" holds `part` as whole components: "pContact" matches "pContact.pszTitle" and
// "pAttachments[0].pEmbeddedMessage.pContact", not "pContacts".
bool holdsPart(const std::string& path, const std::string& part) {
    // The search goes on one character after a failed match, so a longer name cannot hide a later
    // whole one: for "pContact" in "pContacts.pContact" the match at 0 fails on the "s" after it,
    // and the one at 10 follows a "." and ends the path.
    for (std::size_t at = path.find(part); at != std::string::npos; at = path.find(part, at + 1)) {
        const std::size_t end = at + part.size();
        const bool startsComponent = at == 0 || path[at - 1] == '.';
        const bool endsComponent =
            end == path.size() || path[end] == '.' || path[end] == '[' || path[end] == ':';
        if (startsComponent && endsComponent)
            return true;
    }
    return false;
}

bool skipped(const std::string& path, const std::vector<NotBack>& notBack) {
    for (const NotBack& n : notBack)
        if (holdsPart(path, n.path))
            return true;
    return false;
}

// The split is at the first ": ", so a value may hold that pair itself: "a: b: c" gives the key
// "a" and the value "b: c". Lines without it are dropped, and a repeated path keeps its last
// value.
std::map<std::string, std::string> dumpLines(const pst::DecodedItem& item) {
    std::map<std::string, std::string> lines;
    std::istringstream in(pst::DumpDecodedItem(item));
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& entries) {
    std::string out = "[";
    // The text starts as "[", so a size above 1 means an entry is already in it and a comma is
    // due. No entries give "[]".
    for (const std::string& e : entries)
        out += (out.size() > 1 ? ", \"" : "\"") + e + "\"";
    return out + "]";
}

using MultiValueOf = std::function<const std::optional<pst::RawValue>*(const pst::DecodedItem&)>;

// The path is relative to the item, as the dump writes it. The getter has two ways to say that
// there is no value: a null pointer when the item lacks the whole record, and an empty optional
// when the record lacks the field.
struct MultiValueField {
    const char* path;
    MultiValueOf value;
};

template <class R>
MultiValueOf fieldOf(const std::unique_ptr<R> pst::DecodedItem::*record,
                     std::optional<pst::RawValue> R::*field) {
    // The member pointers are captured by value, since the getter outlives this call. What it
    // returns points into the item passed to it and is valid no longer than that item.
    return [=](const pst::DecodedItem& item) -> const std::optional<pst::RawValue>* {
        return (item.*record) ? &((*(item.*record)).*field) : nullptr;
    };
}

const std::vector<MultiValueField>& multiValueFields() {
    static const std::vector<MultiValueField> fields = {
        {"pMessage.pbCategories",
         fieldOf(&pst::DecodedItem::pMessage, &pst::MessagePropertyRecord::pbCategories)},
        {"pMessage.pbContacts",
         fieldOf(&pst::DecodedItem::pMessage, &pst::MessagePropertyRecord::pbContacts)},
        {"pJournal.pbCompanies",
         fieldOf(&pst::DecodedItem::pJournal, &pst::JournalRecord::pbCompanies)},
        {"pContact.pbChildrensNames",
         fieldOf(&pst::DecodedItem::pContact, &pst::ContactRecord::pbChildrensNames)},
        {"pContact.pbLid8056",
         fieldOf(&pst::DecodedItem::pContact, &pst::ContactRecord::pbLid8056)},
    };
    return fields;
}

// Both lists are joined, wide members first, so order counts but the border between the lists is
// lost: members that moved as a whole from one list to the other compare equal.
std::vector<pst::OneOffMember> membersOf(const pst::DecodedItem& item) {
    std::vector<pst::OneOffMember> out;
    if (item.pOneOffMembers) {
        out = item.pOneOffMembers->wideMembers;
        out.insert(out.end(), item.pOneOffMembers->ansiMembers.begin(),
                   item.pOneOffMembers->ansiMembers.end());
    }
    return out;
}

std::string describe(const std::vector<pst::OneOffMember>& members) {
    std::string out;
    for (const pst::OneOffMember& m : members)
        out += "(" + m.pszDisplayName.value_or("-") + " " + m.pszEmailAddress.value_or("-") + " " +
               m.pszAddressType.value_or("-") + ")";
    return out;
}

// The HTML body as text, without the one document wrapper the decoder adds on each reading (a
// save writes the stored bytes, so a file saved from a saved file holds no more), and with the
// charset its declaration names left out: the store keeps non-ASCII HTML as UTF-8 and declares it
// so.
std::optional<std::string> htmlTextOf(const pst::DecodedItem& item) {
    if (!item.pMessage || !item.pMessage->pszHtml)
        return std::nullopt;
    const pst::CodePageConverter converter;
    std::string text = HtmlBodyText(StoredHtml(item.pMessage->pszHtml->bytes()),
                                    item.pMessage->nInternetCodepage, converter);
    const std::size_t charset = text.find("charset=");
    // "charset=" is 8 characters long, so the cut starts right after the equals sign and ends
    // before the next quote: charset=utf-8" becomes charset=". Without a closing quote the count
    // exceeds what is left, and erase cuts to the end of the text.
    if (charset != std::string::npos)
        text.erase(charset + 8, text.find('"', charset) - charset - 8);
    return text;
}

// The state of one comparison. The recursion into embedded messages runs on the same object, so
// their differences land in the same list as those of the outer item.
class Comparison {
  public:
    Comparison(const std::vector<NotBack>& notBack, const ReadBackRules& rules)
        : notBack_(notBack), rules_(rules) {}

    // The prefix is empty for the outer item and ends in "." for an embedded one, so that field
    // paths can be appended directly. The exclusions in notBack_ apply to the dump values, the
    // multi-valued strings and the one-off members; bodies, recurrence pattern, row counts and
    // attachment content are compared without asking them.
    void item(const std::string& at, const pst::DecodedItem& built, const pst::DecodedItem& back) {
        values(at, built, back);
        for (const MultiValueField& f : multiValueFields()) {
            const std::string path = at + f.path;
            const auto* b = f.value(built);
            if (!b || !*b || skipped(path, notBack_))
                continue;
            const auto* r = f.value(back);
            // Both sides are turned into text with their own item and their own rule for 8-bit
            // text, because the stored bytes may differ between file layouts while the entries are
            // the same.
            const auto builtEntries = EntriesOf(*b, built, rules_.builtAnsi);
            // A record missing from the copy counts as an empty list, so a built value without
            // entries does not differ from one that is absent.
            const auto backEntries =
                r ? EntriesOf(*r, back, rules_.backAnsi) : std::vector<std::string>{};
            if (builtEntries != backEntries)
                differ(path, joined(builtEntries), joined(backEntries));
        }
        if (built.pMessage) {
            const auto builtRtf = RtfTextOf(*built.pMessage);
            const auto backRtf =
                back.pMessage ? RtfTextOf(*back.pMessage) : std::optional<std::string>{};
            if (builtRtf && builtRtf != backRtf)
                differ(at + "RTF text", *builtRtf, backRtf.value_or("(none)"));
            const auto builtHtml = htmlTextOf(built);
            if (builtHtml && builtHtml != htmlTextOf(back))
                differ(at + "HTML text", *builtHtml, htmlTextOf(back).value_or("(none)"));
        }
        // When the copy has no one-off members, membersOf gives an empty list, which then differs
        // from a built list that has some.
        if (built.pOneOffMembers && !skipped(at + "pOneOffMembers", notBack_) &&
            membersOf(built) != membersOf(back))
            differ(at + "members", describe(membersOf(built)), describe(membersOf(back)));
        if (built.pAppointment && built.pAppointment->pbAppointmentRecur &&
            (!back.pAppointment ||
             back.pAppointment->pbAppointmentRecur != built.pAppointment->pbAppointmentRecur))
            differ(at + "pAppointment.pbAppointmentRecur", "as built", "other bytes");
        // Unlike the lookup of dump lines, this comparison works both ways: it also reports rows
        // that only the copy has.
        if (built.pRecipients.size() != back.pRecipients.size())
            differ(at + "recipient rows", std::to_string(built.pRecipients.size()),
                   std::to_string(back.pRecipients.size()));
        attachments(at, built, back);
    }

    std::vector<std::string> lines;

  private:
    void values(const std::string& at, const pst::DecodedItem& built,
                const pst::DecodedItem& back) {
        const auto backLines = dumpLines(back);
        // The object value of an embedded message names a node of its file, not content.
        std::set<std::string> objectValues;
        // Both fields are left out by their exact path, such as "pAttachments[0].pbData". The
        // paths carry no prefix here, because the dump of an embedded message starts anew at that
        // message.
        for (std::size_t i = 0; i < built.pAttachments.size(); ++i)
            if (built.pAttachments[i].bEmbedded)
                for (const char* field : {"pbData", "cbData"})
                    objectValues.insert("pAttachments[" + std::to_string(i) + "]." + field);
        for (const auto& [path, value] : dumpLines(built)) {
            if (objectValues.contains(path))
                continue;
            // Embedded items are compared item by item below.
            if (path.find("pEmbeddedMessage") != std::string::npos ||
                skipped(at + path, notBack_) || skipped(path, NotBackOfAnyKind()))
                continue;
            const auto it = backLines.find(path);
            if (it == backLines.end())
                differ(at + path, value, "(none)");
            else if (it->second != value)
                differ(at + path, value, it->second);
        }
    }

    void attachments(const std::string& at, const pst::DecodedItem& built,
                     const pst::DecodedItem& back) {
        // The attachments are paired by index. With different counts the pairs would not belong
        // together and the index could run past the copy's list, so the count is the one
        // difference reported.
        if (built.pAttachments.size() != back.pAttachments.size()) {
            differ(at + "attachments", std::to_string(built.pAttachments.size()),
                   std::to_string(back.pAttachments.size()));
            return;
        }
        for (std::size_t i = 0; i < built.pAttachments.size(); ++i) {
            const pst::AttachmentRecord& b = built.pAttachments[i];
            const pst::AttachmentRecord& r = back.pAttachments[i];
            const std::string path = at + "pAttachments[" + std::to_string(i) + "].";
            if (!b.bEmbedded && b.pbData && b.pbData != r.pbData)
                differ(path + "pbData", std::to_string(b.pbData->size()) + " bytes",
                       r.pbData ? std::to_string(r.pbData->size()) + " other bytes" : "(none)");
            // The recursion ends at a message without embedded ones. The trailing "." makes the
            // path the prefix of the next level, as in
            // "pAttachments[0].pEmbeddedMessage.pAttachments[1].pbData".
            if (b.pEmbeddedMessage) {
                if (!r.pEmbeddedMessage)
                    differ(path + "pEmbeddedMessage", "an embedded item", "(none)");
                else
                    item(path + "pEmbeddedMessage.", *b.pEmbeddedMessage, *r.pEmbeddedMessage);
            }
        }
    }

    void differ(const std::string& path, const std::string& built, const std::string& back) {
        lines.push_back(path + ": built " + built + ", read back " + back);
    }

    // Held by reference, so the caller's list must outlive the Comparison; the rules are copied.
    const std::vector<NotBack>& notBack_;
    ReadBackRules rules_;
};

}  // namespace

// An absent value gives an empty list. The converter is built once and shared by later calls; it
// is handed on for 8-bit text, and null is passed in its place otherwise.
std::vector<std::string> EntriesOf(const std::optional<pst::RawValue>& value,
                                   const pst::DecodedItem& item, bool ansiText) {
    static const pst::CodePageConverter converter;
    std::vector<std::string> entries;
    if (value)
        for (const MultiValueString& entry : ParseMultiValueStrings(value->bytes()))
            entries.push_back(MultiValueText(entry.bytes, item, ansiText ? &converter : nullptr));
    return entries;
}

std::vector<std::string> DifferencesAfterRoundTrip(const pst::DecodedItem& built,
                                                   const pst::DecodedItem& back,
                                                   const std::vector<NotBack>& notBack,
                                                   const ReadBackRules& rules) {
    Comparison comparison(notBack, rules);
    comparison.item("", built, back);
    return comparison.lines;
}

}  // namespace velmarq::engine::test
