#include "platform/page_buffer.h"

#include <sys/mman.h>

#include <new>

namespace velmarq::platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

PageBuffer::~PageBuffer() {
    if (data_ != nullptr)
        ::munmap(data_, capacity_);
}

std::span<std::uint8_t> PageBuffer::first(std::size_t size) {
    if (size > capacity_) {
        if (data_ != nullptr)
            ::munmap(data_, capacity_);
        data_ = nullptr;
        capacity_ = 0;
        const std::size_t capacity = (size + kHugePage - 1) / kHugePage * kHugePage;
        void* data =
            ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            throw std::bad_alloc();
        // Only a hint: a system without huge pages maps small ones.
        (void)::madvise(data, capacity, MADV_HUGEPAGE);
        data_ = data;
        capacity_ = capacity;
    }
    return {static_cast<std::uint8_t*>(data_), size};
}

}  // namespace velmarq::platform
