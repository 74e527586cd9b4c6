#include "engine/save/item_ticket.h"

#include <system_error>

#include "engine/load/decode_ahead.h"
#include "engine/write/item_write.h"

namespace velmarq::engine {

void ItemTicket::keep(pst::DecodedItem item) {
    item_.emplace(std::move(item));
}

bool ItemTicket::start(SaveWriting& writing, const ItemHandle& handle,
                       const MailFileTarget& target) {
    writing_.reset(new SaveWriting{writing.session, writing.store, writing.deletedItems,
                                   writing.staging, recorded_, counts_, items_, writing.rules,
                                   writing.nextStagingKey});
    target_ = target;
    write_ = BeginWalkItemWith(*writing_, *item_, handle,
                               [&](ItemWrite& write) { start_ = StartMailFile(write, *target_); });
    writing.nextStagingKey = writing_->nextStagingKey;
    return start_ && start_->first.path;
}

std::uint64_t ItemTicket::heldBytes() const {
    // The decoded mail, the message built from it, and the file's bytes as they are made.
    return item_ ? 3 * HeldBytesOf(*item_) : 0;
}

void ItemTicket::dropWrite() {
    start_.reset();
    write_.reset();
}

void ItemTicket::run() noexcept {
    ran_ = true;
    try {
        start_->writeAt(*start_->first.path);
    } catch (...) {
        start_->first.failure = std::current_exception();
    }
}

void ItemTicket::finish() {
    try {
        if (write_) {
            std::optional<std::filesystem::path> written;
            if (start_)
                FinishMailFile(*write_, *target_, *start_, written);
            FinishWalkItem(*write_);
            if (written)
                ++counts_.filesWritten;
        }
    } catch (...) {
        // What was told before the failure is told all the same, as the walk had told it.
        tell();
        throw;
    }
    tell();
}

void ItemTicket::tell() {
    recorded_.replayTo(to_.sink);
    to_.counts += counts_;
    counts_ = {};
    to_.items.insert(to_.items.end(), std::make_move_iterator(items_.begin()),
                     std::make_move_iterator(items_.end()));
    items_.clear();
    to_.folderFailures.insert(to_.folderFailures.end(), folderFailures_.begin(),
                              folderFailures_.end());
    folderFailures_.clear();
}

void ItemTicket::takeBack() noexcept {
    std::error_code error;
    // Only a file this ticket's own write made: its name was reserved for it alone.
    if (ran_ && start_ && start_->first.path && !start_->first.failure)
        std::filesystem::remove(*start_->first.path, error);
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
        if (std::filesystem::is_empty(*it, error) && !error)
            std::filesystem::remove(*it, error);
}

}  // namespace velmarq::engine
