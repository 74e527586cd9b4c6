#include "platform/read_ahead.h"

#include <algorithm>

namespace velmarq::platform {

ReadResult ReadAhead::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    const auto inWindow = [&] {
        return offset >= windowStart_ && offset - windowStart_ <= windowSize_ &&
               out.size() <= windowSize_ - (offset - windowStart_);
    };
    const bool follows = offset >= lastEnd_ && offset - lastEnd_ <= kFollowingGap;
    lastEnd_ = offset + out.size();
    if (!inWindow() && follows && out.size() <= kWindow) {
        if (!window_)
            window_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWindow);
        windowStart_ = offset;
        windowSize_ = file_.readAhead(offset, {window_.get(), kWindow});
    }
    if (!inWindow())
        return file_.readAt(offset, out);
    std::copy_n(window_.get() + (offset - windowStart_), out.size(), out.begin());
    return {out.size(), 0};
}

}  // namespace velmarq::platform
