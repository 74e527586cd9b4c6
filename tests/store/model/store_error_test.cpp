#include "store/model/store_error.h"

#include <gtest/gtest.h>

#include <string>

namespace velmarq::store {
namespace {

// Every code has its name, which begins the error's text; only the output file's own failures
// end a job.
TEST(StoreError, CodesHaveNamesAndOnlyOutputFailuresEndAJob) {
    struct Case {
        StoreErrorCode code;
        const char* name;
        bool output;
    };
    const Case cases[] = {
        {StoreErrorCode::InvalidArgument, "InvalidArgument", false},
        {StoreErrorCode::TypeMismatch, "TypeMismatch", false},
        {StoreErrorCode::UnknownProperty, "UnknownProperty", false},
        {StoreErrorCode::NotFound, "NotFound", false},
        {StoreErrorCode::NotSaved, "NotSaved", false},
        {StoreErrorCode::NameMapFull, "NameMapFull", false},
        {StoreErrorCode::Io, "Io", false},
        {StoreErrorCode::OutputFile, "OutputFile", true},
        {StoreErrorCode::OutputSizeLimit, "OutputSizeLimit", true},
        {StoreErrorCode::InvalidState, "InvalidState", false},
        {StoreErrorCode::Injected, "Injected", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(storeErrorCodeName(c.code), c.name);
        EXPECT_EQ(isOutputFailure(c.code), c.output);
        const StoreError error(c.code, "what happened");
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(std::string(error.what()), std::string(c.name) + ": what happened");
    }
}

}  // namespace
}  // namespace velmarq::store
