/*
 * Marks an item private with a fixed list of puts when its appointment record asks for it. The
 * same list runs either as separate guarded steps, where one failure leaves the others in effect,
 * or inside a single step. In that group, puts made before a failure are not undone here.
 */
#include "engine/write/private_block.h"

#include <functional>
#include <string_view>

namespace velmarq::engine {
namespace {

constexpr std::uint32_t kLidPrivate = 0x8506;
constexpr std::int32_t kSensitivityPrivate = 2;

}  // namespace

void PutPrivateBlock(ItemWrite& write, PrivateBlockSteps steps) {
    // Any value other than 0 counts as private, negative ones included.
    if (!write.item.pAppointment || write.item.pAppointment->nPrivate == 0)
        return;
    store::IMailItem& target = *write.target;
    // The stored functions refer to locals of this call, so they must run before it returns.
    struct Put {
        std::string_view what;
        std::function<void()> put;
    };
    const Put puts[] = {
        {"private flag",
         [&] {
             // The tag is looked up inside the put, so a StoreError from the lookup is handled by
             // the same guarded step as one from the write.
             const store::PropTag id = target.namedPropertyTag(
                 store::NamedPropKey::lid(store::PSETID_Common, kLidPrivate));
             target.setField(id | store::PT_BOOLEAN, true);
         }},
        {"alternate recipient allowed",
         [&] { target.setField(store::makeTag(0x0002, store::PT_BOOLEAN), false); }},
        {"recipient reassignment prohibited",
         [&] { target.setField(store::makeTag(0x002B, store::PT_BOOLEAN), true); }},
        {"sensitivity",
         [&] { target.setField(store::makeTag(0x0036, store::PT_LONG), kSensitivityPrivate); }},
    };
    if (steps == PrivateBlockSteps::EachPut) {
        for (const Put& p : puts)
            write.guarded(p.what, p.put);
        return;
    }
    // As one group, a failure ends the block.
    write.guarded("private marking", [&] {
        for (const Put& p : puts)
            p.put();
    });
}

}  // namespace velmarq::engine
