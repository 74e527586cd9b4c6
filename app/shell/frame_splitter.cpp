#include "app/shell/frame_splitter.h"

#include <utility>

namespace velmarq::app {
namespace {

// Filled once by main or a test before any frame is made, on the GUI thread.
FrameSplitterFactory& Factory() {
    static FrameSplitterFactory factory;
    return factory;
}

}  // namespace

void SetFrameSplitterFactory(FrameSplitterFactory factory) {
    Factory() = std::move(factory);
}

IFrameSplitter* MakeFrameSplitter() {
    return Factory() ? Factory()() : nullptr;
}

}  // namespace velmarq::app
