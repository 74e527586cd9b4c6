// A save of the folders checked in the folder tree: the progress total, and the copy of the check
// states that the save job asks while it runs (no worker reads the tree or the folder list).
#pragma once

#include <deque>

#include "app/filing/folder_tree.h"
#include "app/filing/recovered_folders.h"
#include "engine/core/save_job.h"

namespace velmarq::app {

// The items a partial save writes: a checked folder adds the items filed in it, and a partly
// checked folder adds one for itself, made to hold its checked children (its own items are not
// saved).
int CountPartialSaveItems(const std::deque<itemsintreeview>& folders,
                          const FolderCheckStates& states);

// Each folder's id with the state of its tree item, in list order (the first folder of an id
// keeps its state); a folder the tree does not know counts as unchecked.
engine::PartialSelection PartialSelectionSnapshot(const std::deque<itemsintreeview>& folders,
                                                  const FolderCheckStates& states);

}  // namespace velmarq::app
