#include "store/model/item_properties.h"

#include <array>

#include "store/model/named_props.h"
#include "store/model/prop_tags.h"

namespace velmarq::store {
namespace {

using enum ItemProperty;
using R = PropertyRule;

// In the order of the enumeration, so that a property is its own index.
constexpr std::array<ItemPropertyRow, 19> kRows{{
    {Subject, "Subject", PT_UNICODE, fixedTarget(PR_SUBJECT), R::Subject},
    {Body, "Body", PT_UNICODE, fixedTarget(PR_BODY), R::Body},
    {HTMLBody, "HTMLBody", PT_UNICODE, fixedTarget(PR_HTML), R::Html},
    {InternetCodepage, "InternetCodepage", PT_LONG, fixedTarget(PR_INTERNET_CPID), R::CodePage},
    {RTFBody, "RTFBody", PT_UNICODE, fixedTarget(PR_RTF_COMPRESSED), R::Rtf},
    {To, "To", PT_UNICODE, fixedTarget(PR_DISPLAY_TO), R::DisplayList},
    {CC, "CC", PT_UNICODE, fixedTarget(PR_DISPLAY_CC), R::DisplayList},
    {BCC, "BCC", PT_UNICODE, fixedTarget(PR_DISPLAY_BCC), R::DisplayList},
    {SenderName, "SenderName", PT_UNICODE, fixedTarget(PR_SENDER_NAME), R::SenderName},
    {Importance, "Importance", PT_LONG, fixedTarget(PR_IMPORTANCE), R::Plain},
    {FlagStatus, "FlagStatus", PT_LONG, fixedTarget(PR_FLAG_STATUS), R::Plain},
    {ReminderPlaySound, "ReminderPlaySound", PT_BOOLEAN, PidLidReminderPlaySound, R::Plain},
    {ReminderSet, "ReminderSet", PT_BOOLEAN, PidLidReminderSet, R::Plain},
    {ReminderSoundFile, "ReminderSoundFile", PT_UNICODE, PidLidReminderFileParameter, R::Plain},
    {ReminderTime, "ReminderTime", PT_SYSTIME, PidLidReminderTime, R::Plain},
    {BillingInformation, "BillingInformation", PT_UNICODE, PidLidBilling, R::Plain},
    {Mileage, "Mileage", PT_UNICODE, PidLidMileage, R::Plain},
    {MessageClass, "MessageClass", PT_UNICODE, fixedTarget(PR_MESSAGE_CLASS), R::Plain},
    {PerAttachmentFlag, "PerAttachmentFlag", PT_BOOLEAN, {}, R::Ignored},
}};

constexpr bool inEnumerationOrder() {
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].property) != i)
            return false;
    return true;
}
static_assert(inEnumerationOrder());

}  // namespace

const ItemPropertyRow& itemPropertyRow(ItemProperty property) {
    return kRows.at(static_cast<std::size_t>(property));
}

std::span<const ItemPropertyRow> itemPropertyRows() {
    return kRows;
}

const ItemPropertyRow* ruledRowForTag(PropTag tag) {
    for (const auto& row : kRows) {
        const bool ruled = row.rule != R::Plain && row.rule != R::Body &&
                           row.rule != R::SenderName && row.rule != R::Ignored;
        if (ruled && !row.target.isNamed() && row.target.id == tagId(tag))
            return &row;
    }
    return nullptr;
}

}  // namespace velmarq::store
