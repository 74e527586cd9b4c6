// The probe's sink: counts what the tree load lists and keeps the folder path of every tree item
// it hands out, so that each listed item can be printed with its folder. Every item is counted
// from its ItemDone, whatever rows and previews its kind also sends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/engine_sink.h"

namespace velmarq::bench {

class ProbeSink : public engine::EngineSink {
  public:
    // Called for every listed item with the path of its folder ("Lost&Found" for items placed
    // there); null to only count.
    using ItemObserver = std::function<void(const engine::ItemDoneRecord&, const std::string&)>;
    explicit ProbeSink(ItemObserver observer) : observer_(std::move(observer)) {}

    engine::TreeItem TreeLoadStart() override;
    engine::TreeItem AddFolderUnicode(const engine::FolderAnnouncement& folder) override;
    engine::TreeItem AddFolderAnsi(const engine::FolderAnnouncement& folder) override;
    void FolderStatus(const engine::FolderStatusRecord&) override {}
    void SelectFolder(engine::TreeItem folder) override { selected_ = folder; }
    void FolderLevelDone() override {}
    void ItemDone(const engine::ItemDoneRecord& item) override;
    void SpecialItemRow(const engine::SpecialItemRowRecord&) override {}
    void MailItemDone(const engine::ItemRowRecord&) override {}
    void MailPreviewReady(const engine::ItemContentRecord&) override {}
    void AppointmentPreviewReady(const engine::AppointmentPreviewRecord&) override {}
    void JournalTaskPreviewReady(const engine::JournalTaskPreviewRecord&) override {}
    void ItemCounters() override {}
    void JobDone() override { done_ = true; }

    std::uint64_t folders() const { return folders_; }
    const std::map<std::uint32_t, std::uint64_t>& itemsByKind() const { return itemsByKind_; }
    bool done() const { return done_; }

  private:
    engine::TreeItem addFolder(const engine::FolderAnnouncement& folder);

    ItemObserver observer_;
    std::unordered_map<engine::TreeItem, std::string> paths_;
    engine::TreeItem next_ = 1;
    engine::TreeItem selected_ = 0;
    std::map<std::uint32_t, std::uint64_t> itemsByKind_;
    std::uint64_t folders_ = 0;
    bool done_ = false;
};

}  // namespace velmarq::bench
