// A fake session with its store, for the tests of the model and of the fake itself.
#pragma once

#include <gtest/gtest.h>

#include "store/model/fake/fake_session.h"

namespace velmarq::store::test {

class FakeStoreTest : public ::testing::Test {
  protected:
    fake::FakeMailSession session;
    IMailStore& store = session.createPstStore("out/Repaired.pst", PstFormat::Unicode, "Velmarq");
    fake::FakeMailStore& model = *session.store();

    std::unique_ptr<IMailItem> newItem(std::string_view messageClass = "IPM.Note") {
        return model.top().addItem(messageClass);
    }
};

// The error code a call throws, or nothing.
template <class F>
std::optional<StoreErrorCode> errorOf(F&& call) {
    try {
        call();
    } catch (const StoreError& e) {
        return e.code();
    }
    return std::nullopt;
}

}  // namespace velmarq::store::test
