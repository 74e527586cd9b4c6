// Throughput of the per-byte primitives a whole-file scan leans on: the CRC and the decodings.
#include <benchmark/benchmark.h>

#include <vector>

#include "pst/ndb/crc.h"
#include "pst/ndb/crypt.h"
#include "pst/scan/range_crc.h"

namespace {

using namespace velmarq::pst;

void BM_PstCrc(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePstCrc(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PstCrc)->Arg(8176)->Arg(1 << 20);

// The scan's CRC prefixes over a read of 1 MB, then one range ending at every 128th byte (about
// as many candidate trailers as the scan tests in encoded data).
void BM_RangeCrcPrefixes(benchmark::State& state) {
    std::vector<std::uint8_t> data(1 << 20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    RangeCrc crc;
    for (auto _ : state) {
        crc.reset(data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_RangeCrcPrefixes);

void BM_RangeCrcRanges(benchmark::State& state) {
    std::vector<std::uint8_t> data(1 << 20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    RangeCrc crc;
    crc.reset(data);
    for (auto _ : state) {
        std::uint32_t all = 0;
        for (std::size_t end = 8192 + 40; end < data.size(); end += 128)
            all ^= crc.range((end - 4000) / 64 * 64, end);
        benchmark::DoNotOptimize(all);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_RangeCrcRanges);

void BM_DecodeCyclic(benchmark::State& state) {
    std::vector<std::uint8_t> data(8176, 0x5A);
    for (auto _ : state) {
        DecodeCyclic(data, 0x12345678);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 8176);
}
BENCHMARK(BM_DecodeCyclic);

void BM_DecodePermute(benchmark::State& state) {
    std::vector<std::uint8_t> data(8176, 0x5A);
    for (auto _ : state) {
        DecodePermute(data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 8176);
}
BENCHMARK(BM_DecodePermute);

}  // namespace

BENCHMARK_MAIN();
