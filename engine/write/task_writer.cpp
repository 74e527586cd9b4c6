#include "engine/write/task_writer.h"

#include <array>
#include <bit>
#include <cmath>

#include "engine/write/item_attachments.h"
#include "engine/write/item_bodies.h"
#include "engine/write/item_recipients.h"
#include "engine/write/kind_writers.h"
#include "engine/write/linked_strings.h"
#include "engine/write/private_block.h"
#include "engine/write/property_rows.h"
#include "pst/core/endian.h"

namespace velmarq::engine {
namespace {

using store::ItemClassKind;
using store::ItemProperty;
using T = pst::TaskRecord;
using Row = PropertyRow<T>;

// Not started, in progress, complete, waiting, deferred; higher values are written as the last.
constexpr std::int32_t kLastTaskStatus = 4;
constexpr std::int32_t kHighImportance = 2;
constexpr std::uint32_t kLidPercentComplete = 0x8102;

constexpr RowTarget taskField(std::uint32_t field) {
    return ClassField(ItemClassKind::Task, field);
}

const std::array<Row, 12>& taskRows() {
    static const std::array<Row, 12> rows{{
        {"due date", nullptr, FromInstant(&T::pftTaskDueDate), taskField(0x60040011)},
        {"start date", nullptr, FromInstant(&T::pftTaskStartDate), taskField(0x60040020)},
        {"reminder time", nullptr, FromInstant(&T::pftReminderTime),
         Typed(ItemProperty::ReminderTime)},
        {"date completed", nullptr, FromInstant(&T::pftTaskDateCompleted), taskField(0x6004000A)},
        {"owner", nullptr, FromText(&T::pszTaskOwner), taskField(0x60040016)},
        {"reminder sound file", nullptr, FromText(&T::pszReminderSoundFile),
         Typed(ItemProperty::ReminderSoundFile)},
        {"reminder plays a sound", [](const T& t) { return t.nReminderPlaySound > 0; },
         FromConstant<T>(1), Typed(ItemProperty::ReminderPlaySound)},
        {"status", nullptr, FromClamp(&T::nTaskStatus, 1, kLastTaskStatus), taskField(0x60040022)},
        {"team task", [](const T& t) { return t.nTeamTask > 0; }, FromConstant<T>(1),
         taskField(0x60040028)},
        {"estimated effort", nullptr, FromInteger(&T::nEstimatedEffort, 1), taskField(0x6004002A)},
        {"actual effort", nullptr, FromInteger(&T::nActualEffort, 1), taskField(0x60040000)},
        {"complete", [](const T& t) { return t.nTaskComplete > 0; }, FromConstant<T>(1),
         taskField(0x60040004)},
    }};
    return rows;
}

// The stored fraction done, when it is one: a double of 8 bytes, finite, from 0 to 1.
std::optional<double> storedFraction(const pst::RawValue& stored) {
    const std::optional<std::uint64_t> bits = pst::readLeAt<std::uint64_t>(stored.bytes(), 0);
    if (stored.bytes().size() != sizeof(double) || !bits)
        return std::nullopt;
    const double fraction = std::bit_cast<double>(*bits);
    if (!std::isfinite(fraction) || fraction < 0.0 || fraction > 1.0)
        return std::nullopt;
    return fraction;
}

// The stored fraction unchanged, or all of it for a completed task. A stored value that is no
// fraction is left out rather than guessed at.
void putPercentComplete(ItemWrite& write, const T& task) {
    std::optional<double> fraction;
    if (task.nTaskComplete != 0)
        fraction = 1.0;
    else if (task.pdPercentComplete) {
        fraction = storedFraction(*task.pdPercentComplete);
        if (!fraction)
            write.leftOut.push_back("percent complete: the stored value is not a fraction");
    }
    if (fraction)
        write.guarded("percent complete", [&] {
            PutOnTarget(*write.target,
                        NamedLid(store::PSETID_Task, kLidPercentComplete, store::PT_DOUBLE),
                        *fraction);
        });
}

void putReminderSet(ItemWrite& write) {
    if (write.item.pAppointment && write.item.pAppointment->nReminderSet > 0)
        write.guarded("reminder set", [&] { write.target->set(ItemProperty::ReminderSet, true); });
}

void putContactRecordTexts(ItemWrite& write) {
    const pst::ContactRecord* c = write.item.pContact.get();
    if (!c)
        return;
    if (c->pszMileage)
        write.guarded("mileage", [&] { write.target->set(ItemProperty::Mileage, *c->pszMileage); });
    if (c->pszBilling)
        write.guarded("billing information",
                      [&] { write.target->set(ItemProperty::BillingInformation, *c->pszBilling); });
}

}  // namespace

void PutTaskProperties(ItemWrite& write) {
    if (const T* task = write.item.pTask.get()) {
        RunPropertyRows<T>(write, *task, taskRows());
        putPercentComplete(write, *task);
    }
    PutCompanies(write, kMostCompanies);
    putContactRecordTexts(write);
    PutPrivateBlock(write, PrivateBlockSteps::OneGroup);
    putReminderSet(write);
    const pst::MessagePropertyRecord* m = write.item.pMessage.get();
    if (!m)
        return;
    PutImportance(write, kHighImportance);
    PutLinkedContacts(write, kMostLinkedContacts);
    PutKeywords(write, m->pbCategories, kMostKeywords);
    PutItemSubject(write);
    PutBodies(write, {.rtfOnlyWithoutHtml = false});
}

void WriteTaskItem(ItemWrite& write, store::IMailFolder& folder) {
    if (!CreateKindItem(write, folder))
        return;
    PutTaskProperties(write);
    AddStoredRecipients(write);
    AttachStagedItems(write);
    WriteAttachments(write);
    SaveAndReport(write);
}

}  // namespace velmarq::engine
