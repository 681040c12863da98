// Serving the embedded front end: answering a request for every asset of the table (key from the
// path, lookup, brotli decompression, content type) against plain brotli decoding of the same
// compressed bytes into a buffer that is already there. The runner (bench/run.ts) reads the two
// times from the JSON output and reports their ratio.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include "app/embedded_resources.hpp"
#include "assets/asset_server.hpp"

namespace {

using hxqd::assets::AssetTable;

std::int64_t uncompressedBytes(const AssetTable& table) {
    std::int64_t total = 0;
    for (const auto& entry : table.entries) total += static_cast<std::int64_t>(entry.uncompressedSize);
    return total;
}

void ServeEveryAsset(benchmark::State& state) {
    const AssetTable& table = hxqd::embedded::frontEndAssets();
    for (auto _ : state) {
        for (const auto& entry : table.entries) {
            auto served = hxqd::assets::serveAsset(table, entry.path);
            if (!served || served->key != entry.path) throw std::runtime_error("asset not served");
            benchmark::DoNotOptimize(served->body.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * uncompressedBytes(table));
}

void PlainBrotliDecode(benchmark::State& state) {
    const AssetTable& table = hxqd::embedded::frontEndAssets();
    std::vector<std::vector<std::uint8_t>> buffers;
    for (const auto& entry : table.entries) buffers.emplace_back(entry.uncompressedSize);
    for (auto _ : state) {
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            const auto& entry = table.entries[i];
            std::size_t size = buffers[i].size();
            const auto result = BrotliDecoderDecompress(
                entry.compressed.size(), reinterpret_cast<const std::uint8_t*>(entry.compressed.data()), &size,
                buffers[i].data());
            if (result != BROTLI_DECODER_RESULT_SUCCESS) throw std::runtime_error("corrupt entry");
            benchmark::DoNotOptimize(buffers[i].data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * uncompressedBytes(table));
}

}  // namespace

BENCHMARK(ServeEveryAsset)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBrotliDecode)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
