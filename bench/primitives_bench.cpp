// Throughput of the per-byte primitives a whole-file scan leans on: the CRC and the decodings.
#include <benchmark/benchmark.h>

#include <vector>

#include "pst/ndb/crc.h"
#include "pst/ndb/crypt.h"

namespace {

using namespace velmarq::pst;

void BM_PstCrc(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputePstCrc(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PstCrc)->Arg(8176)->Arg(1 << 20);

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
