// Throughput of the codecs and of the JSON reader on 1 MiB inputs, as bytes
// per second of input.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "webtools/Codecs.h"
#include "webtools/JsonReader.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

// The same pseudo-random bytes on every run.
std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A server answer of about 1 MiB: a list of item objects with nested arrays.
std::string JsonAnswer() {
    std::string text = "{\"items\":[";
    for (int i = 0; text.size() < kMiB; ++i) {
        if (i > 0) text += ',';
        text += "{\"entry_id\":\"item_" + std::to_string(i) + "\",\"quantity\":" + std::to_string(i % 97) +
                ",\"hidden\":false,\"price\":" + std::to_string(i % 50) + ".99,\"tags\":[\"a\",\"b\"," +
                std::to_string(i) + "],\"billing\":[{\"type\":\"ios\",\"display_price\":\"$1.99\"}]}";
    }
    text += "]}";
    return text;
}

const std::uint32_t kKey[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

void Base64Encode(benchmark::State& state) {
    const std::string bytes = Bytes(kMiB);
    std::string out;
    for (auto _ : state) {
        out.clear();
        ovwebtools::Base64Encode(bytes.data(), bytes.size(), out, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Base64Encode);

void Base64Decode(benchmark::State& state) {
    const std::string text = ovwebtools::Base64EncodeText(Bytes(kMiB));
    std::vector<std::uint8_t> out(ovwebtools::Base64DecodedSize(text, 0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ovwebtools::Base64Decode(text, out.data(), out.size(), 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Base64Decode);

void UrlEncode(benchmark::State& state) {
    const std::string bytes = Bytes(kMiB);
    std::string out;
    for (auto _ : state) {
        out.clear();
        ovwebtools::UrlEncode(bytes, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(UrlEncode);

void XxteaEncrypt(benchmark::State& state) {
    const std::string bytes = Bytes(kMiB);
    std::vector<std::uint8_t> out(bytes.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ovwebtools::XxteaEncrypt(bytes.data(), bytes.size(), out.data(), out.size(), kKey));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(XxteaEncrypt);

void XxteaDecrypt(benchmark::State& state) {
    const std::string bytes = Bytes(kMiB);
    std::vector<std::uint8_t> out(bytes.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ovwebtools::XxteaDecrypt(bytes.data(), bytes.size(), out.data(), out.size(), kKey));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(XxteaDecrypt);

void Md5HexDigest(benchmark::State& state) {
    const std::string bytes = Bytes(kMiB);
    char digest[33];
    for (auto _ : state) {
        benchmark::DoNotOptimize(ovwebtools::Md5HexDigest(bytes.data(), bytes.size(), digest));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Md5HexDigest);

void JsonReaderParse(benchmark::State& state) {
    const std::string text = JsonAnswer();
    for (auto _ : state) {
        ovwebtools::JsonReader reader;
        benchmark::DoNotOptimize(reader.parse(text));
        benchmark::DoNotOptimize(reader.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonReaderParse);

}  // namespace
