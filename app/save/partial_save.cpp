/*
 * Turns the check states of the folder tree into the two things a partial save needs: a progress
 * total and a snapshot of folder ids with their states. Both functions walk the folder list and
 * look up each folder by its tree item through the same helper, so they agree as long as they get
 * the same list and states.
 */
#include "app/save/partial_save.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

namespace velmarq::app {
namespace {

int StateOf(const itemsintreeview& folder, const FolderCheckStates& states) {
    const auto found = states.find(folder.hItem);
    return found == states.end() ? kUnchecked : found->second;
}

// The rows filed in the folder's container; 0 without one.
std::size_t FiledRows(const itemsintreeview& folder) {
    return std::visit(
        [&folder](const auto& rows) -> std::size_t {
            using Rows = std::decay_t<decltype(rows)>;
            // A MailChain is counted by the folder's nItemCount. A negative count is taken as 0,
            // since the cast would turn -1 into a huge number.
            if constexpr (std::is_same_v<Rows, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<Rows, MailChain>)
                return folder.nItemCount > 0 ? static_cast<std::size_t>(folder.nItemCount) : 0;
            else
                return rows.size();
        },
        folder.pItems);
}

}  // namespace

int CountPartialSaveItems(const std::deque<itemsintreeview>& folders,
                          const FolderCheckStates& states) {
    std::size_t total = 0;
    for (const itemsintreeview& folder : folders) {
        const int state = StateOf(folder, states);
        if (state == kPartlyChecked)
            total += 1;
        else if (state == kChecked)
            total += FiledRows(folder);
    }
    // Capped at the largest int before the cast, so a huge sum cannot turn negative. Example: a
    // checked folder with 5 rows, a partly checked one with 9 and an unchecked one give 5 + 1 + 0
    // = 6.
    return static_cast<int>(std::min<std::size_t>(total, std::numeric_limits<int>::max()));
}

engine::PartialSelection PartialSelectionSnapshot(const std::deque<itemsintreeview>& folders,
                                                  const FolderCheckStates& states) {
    engine::PartialSelection selection;
    for (const itemsintreeview& folder : folders)
        selection.add(folder.nFolderId, StateOf(folder, states));
    return selection;
}

}  // namespace velmarq::app
