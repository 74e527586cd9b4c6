// A large buffer mapped straight from the system, in huge pages where it allows them: a scan's
// worker reads megabytes at a time into it. A heap buffer of that size is faulted in four
// kilobytes at a time, and zeroed first by the vector that holds it; under a virtual machine each
// fault is costly, and together they took a tenth of the scan's time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmarq::platform {

class PageBuffer {
  public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // The first size bytes, kept from the last call where they were kept (zeros when new).
    // Throws std::bad_alloc when the system has no room.
    std::span<std::uint8_t> first(std::size_t size);

  private:
    void* data_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace velmarq::platform
