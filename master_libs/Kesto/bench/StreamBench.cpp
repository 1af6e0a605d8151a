// Streams and LZMA: memory stream writes and reads, packing and unpacking,
// and indexing a packed library of 2,000 entries.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

// Text-like content that packs the way game data does.
std::string Text(std::size_t size) {
    static const char* words[] = {"town ", "pet ", "seed ", "lark ", "hollow ", "coin ", "quest ", "1234 "};
    std::string out;
    // The fixed seed makes the text depend on the size alone, so runs are comparable, and a
    // shorter text is a prefix of a longer one.
    uint32_t x = 12345;
    while (out.size() < size) {
        // Unsigned arithmetic wraps by definition. The word is picked from bits 16 to 18 because
        // the low bits of such a generator repeat after very few steps.
        x = x * 1103515245u + 12345u;
        out += words[(x >> 16) % 8];
    }
    // The last word usually overshoots; cutting it gives exactly the requested size, which the
    // byte rates and buffer sizes below rely on.
    out.resize(size);
    return out;
}

void BM_MemoryStreamWriteStrings(benchmark::State& state) {
    for (auto _ : state) {
        // Made anew in each pass, so the cost of growing from empty is part of the timing.
        kesto::stream::MemoryStream out;
        for (int i = 0; i < 10000; ++i)
            kesto::stream::WriteString(out, std::string("a key of the record database"));
        benchmark::DoNotOptimize(out.GetData());
    }
    // The factor must match the inner loop count for the rate to be per string.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_MemoryStreamWriteStrings);

void BM_MemLinkStreamReadStrings(benchmark::State& state) {
    // Filled once before the timed loop, and kept alive because the reader is given its data
    // pointer.
    kesto::stream::MemoryStream out;
    for (int i = 0; i < 10000; ++i)
        kesto::stream::WriteString(out, std::string("a key of the record database"));
    for (auto _ : state) {
        // A new reader starts at the first string again; the 10,000 reads below use up exactly
        // what was written.
        kesto::stream::MemLinkStream in(out.GetData(), out.Size(), "bench");
        std::string s;
        for (int i = 0; i < 10000; ++i) kesto::stream::ReadString(in, s);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_MemLinkStreamReadStrings);

void BM_LzmaPack(benchmark::State& state) {
    const std::string text = Text(static_cast<std::size_t>(state.range(0)));
    // Declared outside the loop, so later passes hand LzmaPack a string that already holds the
    // previous result.
    std::string packed;
    for (auto _ : state) {
        kesto::stream::LzmaPack(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// One size, 1 MiB of text; the reported rate counts input bytes, not packed ones.
BENCHMARK(BM_LzmaPack)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_LzmaUnpack(benchmark::State& state) {
    const std::string text = Text(static_cast<std::size_t>(state.range(0)));
    std::string packed;
    kesto::stream::LzmaPack(reinterpret_cast<const uint8_t*>(text.data()), text.size(), packed);
    // Sized from the original text, since the unpacker is told the output length rather than
    // finding it here.
    std::vector<uint8_t> out(text.size());
    for (auto _ : state) {
        const bool ok =
            kesto::stream::LzmaUnpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                                      out.data(), static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(ok);
    }
    // Counts unpacked bytes, which makes the figure comparable with that of BM_LzmaPack.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LzmaUnpack)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

std::vector<kesto::stream::LibSource> LibrarySources() {
    std::vector<kesto::stream::LibSource> sources(2000);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Spreads the entries over 20 folders of 100; entry 21 is pack1/file21.bin. The running
        // number keeps names distinct.
        sources[i].name = "pack" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".bin";
        // Sizes run from 1024 to 3023 bytes, so no two entries have the same length; together they
        // come to about 4 MB.
        sources[i].bytes = Text(1024 + i);
    }
    return sources;
}

void BM_LibraryWrite(benchmark::State& state) {
    // Built ahead of the loop so that generating the text is not timed.
    const std::vector<kesto::stream::LibSource> sources = LibrarySources();
    for (auto _ : state) {
        // Both strings start empty in each pass, so no pass inherits an image from the one before.
        std::string image, error;
        kesto::stream::WriteLibrary(sources, image, error);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LibraryWrite)->Unit(benchmark::kMillisecond);

void BM_LibraryIndexRead(benchmark::State& state) {
    std::string image, error;
    // The sources are a temporary and are gone after this call; the loop needs just the finished
    // image.
    kesto::stream::WriteLibrary(LibrarySources(), image, error);
    for (auto _ : state) {
        // A new vector per pass keeps entries from piling up and includes its allocations in the
        // time.
        std::vector<kesto::stream::LibEntry> entries;
        kesto::stream::ReadLibraryIndex(reinterpret_cast<const uint8_t*>(image.data()),
                                        static_cast<uint32_t>(image.size()), entries);
        benchmark::DoNotOptimize(entries.data());
    }
    // The 2000 here and in BM_LibraryWrite must follow the entry count in LibrarySources.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LibraryIndexRead)->Unit(benchmark::kMicrosecond);

}  // namespace
