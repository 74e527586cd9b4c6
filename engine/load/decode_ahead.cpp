#include "engine/load/decode_ahead.h"

#include <limits>
#include <system_error>
#include <utility>
#include <variant>

#include "engine/load/node_walk.h"
#include "platform/heap_use.h"
#include "pst/item/field_rules.h"

namespace velmarq::engine {
namespace {

using pst::kNoNode;
using pst::NodeIndex;

constexpr std::uint32_t kNoPlace = std::numeric_limits<std::uint32_t>::max();

// Each node below first() once, a node's children before its next sibling, whether or not the
// walk then enters them: the walk's own order is this one with some subtrees left out.
std::vector<NodeIndex> PreOrderOf(const pst::NodeTree& tree) {
    std::vector<NodeIndex> order;
    NodeIndex at = tree.first();
    // The tree's links are the index's own; the bound only guards against a broken one.
    while (at != kNoNode && order.size() < tree.size()) {
        order.push_back(at);
        if (tree[at].pFirstChild != kNoNode) {
            at = tree[at].pFirstChild;
            continue;
        }
        while (tree[at].pNext == kNoNode && tree[at].pParent != kNoNode)
            at = tree[at].pParent;
        at = tree[at].pNext;
    }
    return order;
}

std::uint64_t BytesOf(const std::optional<std::string>& value) {
    return value ? value->size() : 0;
}
std::uint64_t BytesOf(const std::optional<pst::RawValue>& value) {
    return value ? value->size() : 0;
}
template <class T>
std::uint64_t BytesOf(const T&) {
    return 0;
}

// What the text and byte values of one record hold, from its table of fields.
template <class R, std::size_t N>
std::uint64_t ValueBytesOf(const R* record, const pst::FieldRule<R> (&rules)[N]) {
    if (!record)
        return 0;
    std::uint64_t bytes = sizeof(R);
    for (const pst::FieldRule<R>& rule : rules)
        if (!(rule.flags & pst::kAltTag))  // the member was counted under its first tag
            bytes += std::visit([&](auto member) { return BytesOf(record->*member); }, rule.field);
    return bytes;
}

template <class R, std::size_t N>
std::uint64_t RowBytesOf(const std::vector<R>& rows, const pst::FieldRule<R> (&rules)[N]) {
    std::uint64_t bytes = 0;
    for (const R& row : rows)
        bytes += ValueBytesOf(&row, rules);
    return bytes;
}

std::uint64_t MembersBytesOf(const pst::OneOffMemberList* list) {
    if (!list)
        return 0;
    std::uint64_t bytes = sizeof *list;
    for (const auto* members : {&list->ansiMembers, &list->wideMembers})
        for (const pst::OneOffMember& member : *members)
            bytes += sizeof member + BytesOf(member.pszDisplayName) +
                     BytesOf(member.pszAddressType) + BytesOf(member.pszEmailAddress);
    return bytes;
}

std::uint64_t HeldBytesAt(const pst::DecodedItem& item, int depth) {
    std::uint64_t bytes = ValueBytesOf(&item, pst::kItemRules);
    if (const pst::MessagePropertyRecord* message = item.pMessage.get())
        bytes +=
            ValueBytesOf(message, pst::kMessageRules) +
            (message->pSubject ? sizeof(pst::SubjectRecord) + BytesOf(message->pSubject->pszText)
                               : 0);
    bytes += ValueBytesOf(item.pStoreFolder.get(), pst::kStoreFolderRules) +
             ValueBytesOf(item.pContact.get(), pst::kContactRules) +
             ValueBytesOf(item.pAppointment.get(), pst::kAppointmentRules) +
             ValueBytesOf(item.pJournal.get(), pst::kJournalRules) +
             ValueBytesOf(item.pNote.get(), pst::kStickyNoteRules) +
             ValueBytesOf(item.pTask.get(), pst::kTaskRules) +
             MembersBytesOf(item.pOneOffMembers.get()) +
             RowBytesOf(item.pRecipients, pst::kRecipientRules) +
             RowBytesOf(item.pAttachments, pst::kAttachmentRules);
    if (depth > 0)
        for (const pst::AttachmentRecord& attachment : item.pAttachments)
            if (attachment.pEmbeddedMessage)
                bytes += HeldBytesAt(*attachment.pEmbeddedMessage, depth - 1);
    return bytes;
}

}  // namespace

std::uint64_t HeldBytesOf(const pst::DecodedItem& item) {
    // Embedded messages nest no deeper than the decoder allows; the bound keeps this cheap.
    constexpr int kDepth = 16;
    return HeldBytesAt(item, kDepth);
}

DecodeAhead::DecodeAhead(const pst::NodeTree& tree, const NodeDecodingFactory& make, Wanted wanted,
                         Limits limits)
    : tree_(tree), wanted_(std::move(wanted)), limits_(limits), order_(PreOrderOf(tree)) {
    place_.assign(tree.size(), kNoPlace);
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (place_[order_[i]] == kNoPlace)
            place_[order_[i]] = static_cast<std::uint32_t>(i);
    if (limits_.items == 0)
        limits_.items = 1;
    platform::KeepHeapCompact();
    for (unsigned i = 0; i < limits_.workers; ++i) {
        std::unique_ptr<NodeDecoding> decoder = make ? make() : nullptr;
        if (!decoder)
            break;
        try {
            threads_.emplace_back([this, d = decoder.get()] { work(*d); });
        } catch (const std::system_error&) {
            break;  // fewer workers, or none: the walk decodes what they do not
        }
        decoders_.push_back(std::move(decoder));
    }
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    room_.notify_all();
    headDone_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

DecodeAhead::Slot DecodeAhead::decodeOne(NodeDecoding& decoder, NodeIndex cursor) const {
    Slot slot;
    slot.done = true;
    if (!wanted_(cursor))
        return slot;
    // Nothing throws past a worker: a decode that fails here is made again by the walk itself,
    // where its failure is handled as it always was.
    try {
        NodeWalk walk(tree_, decoder);
        slot.item = walk.decode(cursor);
        slot.bytes = slot.item ? HeldBytesOf(*slot.item) : 0;
        slot.made = true;
    } catch (...) {
        slot.item.reset();
        slot.bytes = 0;
        slot.made = false;
    }
    return slot;
}

void DecodeAhead::work(NodeDecoding& decoder) {
    platform::NoteWorkerArena();
    std::unique_lock lock(mutex_);
    for (;;) {
        room_.wait(lock, [&] {
            if (stop_ || next_ >= order_.size())
                return true;
            const bool room = inWindow() < limits_.items;
            // The item the walk waits for is always decoded, whatever is held.
            return room && (heldBytes_ < limits_.bytes || (next_ == head_ && walkHolds_ == 0));
        });
        if (stop_ || next_ >= order_.size())
            return;
        const std::uint64_t ticket = next_++;
        slots_.emplace_back();
        // One taken item wakes one worker; where more room is left, that one wakes the next.
        if (next_ < order_.size() && inWindow() < limits_.items && heldBytes_ < limits_.bytes)
            room_.notify_one();
        lock.unlock();
        Slot slot = decodeOne(decoder, order_[ticket]);
        lock.lock();
        heldBytes_ += slot.bytes;
        slots_[ticket - head_] = std::move(slot);
        if (ticket == head_)
            headDone_.notify_one();
    }
}

std::optional<std::optional<pst::DecodedItem>> DecodeAhead::take(NodeIndex cursor) {
    if (threads_.empty() || cursor >= place_.size() || place_[cursor] == kNoPlace)
        return std::nullopt;
    const std::uint64_t wantedTicket = place_[cursor];
    while (taken_ <= wantedTicket) {
        // Room is given back to the workers a quarter of the window at a time, not at every
        // item; the walk waits only when nothing done is left with it.
        if (ready_.empty() || used_ >= std::max<std::size_t>(1, limits_.items / 4)) {
            std::unique_lock lock(mutex_);
            giveBack();
            headDone_.wait(
                lock, [&] { return !ready_.empty() || (!slots_.empty() && slots_.front().done); });
            // Every item done at the head is taken at once: the walk locks once for a run.
            while (!slots_.empty() && slots_.front().done) {
                ready_.push_back(std::move(slots_.front()));
                slots_.pop_front();
                ++head_;
            }
            walkHolds_ = ready_.size();
        }
        Slot slot = std::move(ready_.front());
        ready_.pop_front();
        ++taken_;
        ++used_;
        usedBytes_ += slot.bytes;
        if (taken_ - 1 == wantedTicket) {
            if (!slot.made)
                return std::nullopt;
            return std::optional<std::optional<pst::DecodedItem>>(std::in_place,
                                                                  std::move(slot.item));
        }
        // A node the walk left out (a subtree it does not enter): its decode is dropped.
    }
    return std::nullopt;
}

void DecodeAhead::giveBack() {
    // The items used since the last lock are gone: their room and bytes are free.
    heldBytes_ -= usedBytes_;
    walkHolds_ -= used_;
    usedBytes_ = 0;
    used_ = 0;
    // Workers kept from going further are woken once half the room is free (the one woken wakes
    // the next); the item the walk waits for never waits for a worker.
    if (next_ == head_ || inWindow() <= limits_.items / 2)
        room_.notify_one();
}

void StartDecodeAhead(std::optional<DecodeAhead>& ahead, const pst::NodeTree& tree,
                      const DecodeWorkers& workers, DecodeAhead::Wanted wanted) {
    if (workers.count < 2 || !workers.make)
        return;
    ahead.emplace(
        tree, workers.make, std::move(wanted),
        DecodeAhead::Limits{.workers = workers.count, .items = 4 * std::size_t{workers.count}});
}

}  // namespace velmarq::engine
