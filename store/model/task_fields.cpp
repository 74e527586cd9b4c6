// Task fields: each goes to the PidLid of the source value that the task writer's map puts into
// it. 0x60040019 carries the percentage as a whole number (the ANSI writers' form).

#include "store/model/class_fields.h"

namespace velmarq::store {
namespace {

constexpr PropertyTarget task(std::uint32_t lid, PropType type) {
    return namedTarget(PSETID_Task, lid, type);
}

constexpr ClassFieldRow kTaskFields[] = {
    {0x60040000, "PidLidTaskActualEffort", task(0x8110, PT_LONG)},
    {0x60040004, "PidLidTaskComplete", task(0x811C, PT_BOOLEAN)},
    {0x6004000A, "PidLidTaskDateCompleted", task(0x810F, PT_SYSTIME)},
    {0x60040011, "PidLidTaskDueDate", task(0x8105, PT_SYSTIME)},
    {0x60040016, "PidLidTaskOwner", task(0x811F, PT_UNICODE)},
    {0x60040019,
     "PidLidPercentComplete",
     task(0x8102, PT_DOUBLE),
     {},
     FieldRule::PercentToFraction},
    {0x60040020, "PidLidTaskStartDate", task(0x8104, PT_SYSTIME)},
    {0x60040022, "PidLidTaskStatus", task(0x8101, PT_LONG)},
    {0x60040028, "PidLidTeamTask", task(0x8103, PT_BOOLEAN)},
    {0x6004002A, "PidLidTaskEstimatedEffort", task(0x8111, PT_LONG)},
};

}  // namespace

std::span<const ClassFieldRow> taskFieldRows() {
    return kTaskFields;
}

}  // namespace velmarq::store
