// One item of a save as files while the files before it are still being written: what the walk
// tells of it is kept here and told in order once its turn comes, and its own file, when it has
// one, is written on a writer thread meanwhile.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/recorded_sink.h"
#include "engine/core/save_job.h"
#include "engine/files/mail_file_writer.h"
#include "engine/save/ordered_writes.h"
#include "engine/write/save_writing.h"

namespace velmarq::engine {

// Where the walk tells what it did: the job's own sink and result, or an item's ticket.
struct WalkOutputs {
    EngineSink& sink;
    SaveCounts& counts;
    std::vector<SaveItemReport>& items;
    std::vector<std::string>& folderFailures;
};

class ItemTicket : public OrderedWork {
  public:
    // `to`: where the outputs go once the ticket is finished. `file`: whether the ticket is
    // for a mail's file (fixed for the ticket's life, so the walk may ask it while it is written).
    ItemTicket(WalkOutputs to, bool file) : to_(to), file_(file) {}

    bool forFile() const { return file_; }
    WalkOutputs outputs() { return {recorded_, counts_, items_, folderFailures_}; }
    // An export folder this ticket made; taken back with the ticket when it is empty.
    void madeFolder(std::filesystem::path folder) { madeFolders_.push_back(std::move(folder)); }

    // Holds the decoded mail for as long as its file is being made.
    void keep(pst::DecodedItem item);
    // Writes the mail's item through `writing` (whose outputs must be this ticket's) and starts
    // its file; true when a write is left for a writer thread.
    bool start(SaveWriting& writing, const ItemHandle& handle, const MailFileTarget& target);
    std::uint64_t heldBytes() const;
    // The walk failed while starting the mail: only what was told so far is told.
    void dropWrite();

    void run() noexcept override;
    void finish() override;
    void takeBack() noexcept override;

  private:
    void tell();

    WalkOutputs to_;
    const bool file_;
    RecordedSink recorded_;
    SaveCounts counts_;
    std::vector<SaveItemReport> items_;
    std::vector<std::string> folderFailures_;
    std::vector<std::filesystem::path> madeFolders_;

    std::optional<pst::DecodedItem> item_;
    std::unique_ptr<SaveWriting> writing_;
    std::optional<MailFileTarget> target_;
    std::unique_ptr<ItemWrite> write_;
    std::optional<MailFileStart> start_;
    bool ran_ = false;
};

}  // namespace velmarq::engine
