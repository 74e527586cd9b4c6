// Hands a save job a session the test keeps: the job owns what its factory returns, and the test
// still reads the recording fake after the job has ended.
#pragma once

#include <memory>

#include "store/model/mail_session.h"

namespace velmarq::engine::test {

class BorrowedSession : public store::IMailSession {
  public:
    explicit BorrowedSession(store::IMailSession& real) : real_(real) {}
    store::IMailStore& createPstStore(const std::filesystem::path& path, store::PstFormat format,
                                      std::string_view displayName) override {
        return real_.createPstStore(path, format, displayName);
    }
    store::IMailStore& defaultStore() override { return real_.defaultStore(); }
    std::unique_ptr<store::IMailItem> getMessageFromId(const store::EntryId& entryId,
                                                       const store::EntryId& storeId) override {
        return real_.getMessageFromId(entryId, storeId);
    }
    std::unique_ptr<store::IMailItem> createMessageFromMsgFile(
        const std::filesystem::path& path) override {
        return real_.createMessageFromMsgFile(path);
    }
    void finalize() override { real_.finalize(); }

  private:
    store::IMailSession& real_;
};

}  // namespace velmarq::engine::test
