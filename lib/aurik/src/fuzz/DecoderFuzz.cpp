// libFuzzer target for one sound decoder (AURIK_FUZZ_KIND: 1 WAV, 2 Ogg
// Vorbis, 3 Musepack): open, decode (up to a bound), seek and decode again,
// and play it from its start through the mixer with a rate change. Built only with LARK_FUZZ
// (clang); run it with scripts/fuzz.sh.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/Mixer.h"
#include "lib/aurik/src/Voice.h"

namespace {

// Frames decoded per pass. Every packet goes through the same decoding
// steps, so a few of them reach all of it; decoding a whole stream (or a
// hostile declared length) only made each input slow. The seeds are short
// enough to be decoded whole.
constexpr long kMaxFrames = 4096;

void DecodeAll(aurik::Decoder& decoder) {
    std::vector<float> block(512 * aurik::Decoder::kMaxChannels);
    long total = 0;
    for (int got; total < kMaxFrames && (got = decoder.Read(block.data(), 512)) > 0;) {
        if (got > 512) std::abort();
        for (int i = 0; i < got * decoder.GetChannels(); ++i)
            if (!std::isfinite(block[i])) std::abort();  // NaN would poison the mix
        total += got;
    }
    if (total > decoder.GetFrameCount()) std::abort();  // never past the declared length
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto kind = static_cast<aurik::DecoderKind>(AURIK_FUZZ_KIND);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    std::string error;
    std::unique_ptr<aurik::Decoder> decoder = aurik::Decoder::Open(kind, bytes, &error);
    if (!decoder) return 0;
    DecodeAll(*decoder);
    decoder->Seek(decoder->GetFrameCount() / 3);
    DecodeAll(*decoder);

    // Opening again would only repeat the set-up: the mixer plays the same
    // decoder from its start.
    if (!decoder->Seek(0)) return 0;
    constexpr int kOutputRate = 32000;
    auto voice = std::make_shared<aurik::Voice>(std::move(decoder));
    voice->control.gain = 1.0f;
    voice->control.running = true;
    aurik::Mixer mixer;
    mixer.SetOutputRate(kOutputRate);
    {
        std::lock_guard<std::mutex> lock(mixer.GetLock());
        mixer.AddLocked(voice);
    }
    std::vector<float> out(2 * 512);
    for (int i = 0; i < 4 && !voice->ended; ++i) mixer.Render(out.data(), 512);
    return 0;
}
