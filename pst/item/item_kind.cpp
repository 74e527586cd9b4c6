#include "pst/item/item_kind.h"

namespace velmarq::pst {

namespace {

struct ClassRow {
    std::string_view pattern;
    ItemKind kind;
};

// Tried from the top; the first pattern that begins the class decides.
constexpr ClassRow kMessageClasses[] = {
    {"ipm.note", ITEM_KIND_MAIL},
    {"ipm.post", ITEM_KIND_MAIL},
    {"ipm.fax", ITEM_KIND_MAIL},
    {"ipm.recall.report", ITEM_KIND_MAIL},
    {"report.ipm.note", ITEM_KIND_MAIL},
    {"ipm.document", ITEM_KIND_MAIL},
    {"ipm.outlook.recall", ITEM_KIND_MAIL},
    {"ipm.remote", ITEM_KIND_MAIL},
    {"ipm.report", ITEM_KIND_MAIL},
    {"ipm.resend", ITEM_KIND_MAIL},
    {"report.ipm.schedule.meeting", ITEM_KIND_MAIL},
    {"ipm.contact", ITEM_KIND_CONTACT},
    {"ipm.appointment", ITEM_KIND_APPOINTMENT},
    {"ipm.schedule.meeting.resp.pos", ITEM_KIND_APPOINTMENT},
    {"ipm.schedule.meeting.request", ITEM_KIND_APPOINTMENT},
    {"ipm.schedule.meeting.canceled", ITEM_KIND_APPOINTMENT},
    {"ipm.schedule.meeting.resp.neg", ITEM_KIND_APPOINTMENT},
    {"ipm.schedule.meeting.resp.tent", ITEM_KIND_APPOINTMENT},
    {"ipm.stickynote", ITEM_KIND_STICKY_NOTE},
    {"ipm.activity", ITEM_KIND_JOURNAL},
    {"ipm.task", ITEM_KIND_TASK},
    {"ipm.distlist", ITEM_KIND_DIST_LIST},
};

constexpr ClassRow kContainerClasses[] = {
    {"ipf.note", ITEM_KIND_MAIL},
    {"ipf.imap", ITEM_KIND_MAIL},
    {"ipf.contact", ITEM_KIND_CONTACT},
    {"ipf.journal", ITEM_KIND_JOURNAL},
    {"ipf.appointment", ITEM_KIND_APPOINTMENT},
    {"ipf.stickynote", ITEM_KIND_STICKY_NOTE},
    {"ipf.task", ITEM_KIND_TASK},
    {"ipm.distlist", ITEM_KIND_DIST_LIST},
};

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && MatchPrefixNoCase(a, b);
}

}  // namespace

bool MatchPrefixNoCase(std::string_view text, std::string_view pattern) {
    if (text.size() < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(pattern[i]))
            return false;
    return true;
}

bool IsMeetingMessageClass(std::string_view messageClass) {
    return MatchPrefixNoCase(messageClass, "ipm.schedule.meeting.");
}

ItemKind ClassifyMessageClass(std::string_view messageClass, bool associated) {
    ItemKind kind = ITEM_KIND_OTHER;
    bool known = false;
    for (const ClassRow& row : kMessageClasses)
        if (MatchPrefixNoCase(messageClass, row.pattern)) {
            kind = row.kind;
            known = true;
            break;
        }
    // Any other IPM or report class (custom forms, sharing, notifications) is still a message a
    // user would want: the writers file it as mail.
    if (!known && (equalsNoCase(messageClass, "ipm") || MatchPrefixNoCase(messageClass, "ipm.") ||
                   MatchPrefixNoCase(messageClass, "report.")))
        kind = ITEM_KIND_MAIL;
    // Hidden contents (views, rules, forms) are configuration, not mail.
    if (associated && kind == ITEM_KIND_MAIL)
        kind = ITEM_KIND_OTHER;
    return kind;
}

ItemKind ClassifyContainerClass(std::string_view containerClass) {
    for (const ClassRow& row : kContainerClasses)
        if (MatchPrefixNoCase(containerClass, row.pattern))
            return row.kind;
    return ITEM_KIND_OTHER;
}

}  // namespace velmarq::pst
