// The front of a file written mostly front to back, gathered so that it reaches the disk straight
// from our own buffer. Written through the kernel's cache, each byte is copied once more into a
// page made for it and written out later; on a save of 5 GB that copy took longer than all the
// rest of the save. Direct writes must cover whole pages from an aligned buffer, so:
//   - writes that continue the file (across gaps of up to 64 KB, which hold zeros) fill the
//     window, and the whole pages before its last `kept` bytes go out directly as it fills;
//   - a late write into those last bytes (the maps of a section, written when the section is
//     left) lands in memory;
//   - writes further back, over what the file holds already, and the last part page at the end
//     go through the cache. The kernel keeps the two kinds of write coherent.
// The window never pads the file: it ends where the last write ended. Direct writes go on, on two
// threads of their own, while the next ones are gathered in other buffers: a disk takes two
// writes side by side faster than one after the other (2 GB in 1.13-1.21 s against 1.51-1.55 s
// here), and with one more handed over behind them, neither thread waits for the window. They
// never overlap: each covers pages the others do not. Everything else waits for them all to end,
// so that no write passes another over the same page. A failed direct write is thrown by a later
// call, the flush at the latest.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace velmarq::store {

class DirectWriteWindow {
  public:
    static constexpr std::size_t kPage = 4096;
    // Gaps this small between one write's end and the next write are filled with zeros.
    static constexpr std::uint64_t kLargestGap = 64 * 1024;

    struct Calls {
        // Whole pages at a page's offset, from a page-aligned buffer.
        std::function<void(std::uint64_t, std::span<const std::uint8_t>)> direct;
        std::function<void(std::uint64_t, std::span<const std::uint8_t>)> cached;
        // What the file holds there, zeros past its end: only ever asked of bytes before the
        // furthest end written.
        std::function<void(std::uint64_t, std::span<std::uint8_t>)> read;
    };

    // capacity: the buffer; kept: the bytes at its end held back for late writes. capacity must
    // exceed kept by two pages and a gap at least.
    explicit DirectWriteWindow(Calls calls, std::size_t capacity = std::size_t{4} << 20,
                               std::size_t kept = std::size_t{512} << 10);
    // Waits for the direct writes under way; those not begun, and any failure, are dropped (the
    // file is being let go).
    ~DirectWriteWindow();
    DirectWriteWindow(const DirectWriteWindow&) = delete;
    DirectWriteWindow& operator=(const DirectWriteWindow&) = delete;

    void write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Writes out all it holds: whole pages directly, a last part page through the cache.
    void flush();

  private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };

    // Opens the window at offset's page, with what the file holds before offset in that page.
    void open(std::uint64_t offset);
    // Writes out the whole pages before the last `kept_` bytes, to make room.
    void spill();
    void writeCached(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    std::uint64_t end() const { return start_ + size_; }
    // Hands the buffer's first size bytes to the writers, for offset.
    void writeBehind(std::unique_ptr<std::uint8_t, Free> buffer, std::uint64_t offset,
                     std::size_t size);
    // Waits until fewer than kHandedOver direct writes are handed over, or none is; throws the
    // failure of one that failed.
    void waitForRoom();
    void waitForWriter();
    void waitUntil(std::size_t handedOver);
    void writerLoop();

    Calls calls_;
    std::size_t capacity_;
    std::size_t kept_;
    std::unique_ptr<std::uint8_t, Free> buffer_;
    bool open_ = false;
    std::uint64_t start_ = 0;    // file offset of buffer_[0]: a page boundary
    std::size_t size_ = 0;       // bytes held from start_
    std::uint64_t fileEnd_ = 0;  // the furthest end written to the file, either way

    std::mutex mutex_;
    std::condition_variable changed_;
    // Direct writes handed over, in the order handed over, and the buffers they gave back. A
    // list: a writer holds its own entry while the others come and go.
    struct HandedOver {
        std::unique_ptr<std::uint8_t, Free> buffer;
        std::uint64_t at = 0;
        std::size_t size = 0;
        bool begun = false;
    };
    static constexpr std::size_t kWriters = 2;
    static constexpr std::size_t kHandedOver = kWriters + 1;
    std::list<HandedOver> handedOver_;
    std::vector<std::unique_ptr<std::uint8_t, Free>> spares_;
    bool stop_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> writers_;
};

}  // namespace velmarq::store
