// Serving the embedded front end: answering a request for every asset of the table (key from the
// path, lookup, brotli decompression into a new buffer, content type) against plain brotli
// decoding of the same compressed bytes. The runner (bench/run.ts) reads the times from the JSON
// output and reports serving ÷ plain decoding.
//
// Plain decoding writes into a new buffer per asset, as serving must: each answer is handed to
// the webview, which keeps it. Decoding into buffers that are already there (and warm in the
// cache) is measured too, for information: it is the decoder alone, without the cost of fresh
// memory that any answer pays.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include "app/embedded_resources.hpp"
#include "assets/asset_server.hpp"

namespace {

using hxqd::assets::AssetEntry;
using hxqd::assets::AssetTable;

std::int64_t uncompressedBytes(const AssetTable& table) {
    std::int64_t total = 0;
    for (const auto& entry : table.entries) total += static_cast<std::int64_t>(entry.uncompressedSize);
    return total;
}

void decode(const AssetEntry& entry, std::uint8_t* out) {
    std::size_t size = entry.uncompressedSize;
    const auto result = BrotliDecoderDecompress(
        entry.compressed.size(), reinterpret_cast<const std::uint8_t*>(entry.compressed.data()), &size, out);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.uncompressedSize) {
        throw std::runtime_error("corrupt entry");
    }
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
    for (auto _ : state) {
        for (const auto& entry : table.entries) {
            auto out = std::make_unique_for_overwrite<std::uint8_t[]>(entry.uncompressedSize);
            decode(entry, out.get());
            benchmark::DoNotOptimize(out.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * uncompressedBytes(table));
}

void PlainBrotliDecodeWarmBuffers(benchmark::State& state) {
    const AssetTable& table = hxqd::embedded::frontEndAssets();
    std::vector<std::vector<std::uint8_t>> buffers;
    for (const auto& entry : table.entries) buffers.emplace_back(entry.uncompressedSize);
    for (auto _ : state) {
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            decode(table.entries[i], buffers[i].data());
            benchmark::DoNotOptimize(buffers[i].data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * uncompressedBytes(table));
}

}  // namespace

BENCHMARK(ServeEveryAsset)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBrotliDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBrotliDecodeWarmBuffers)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
