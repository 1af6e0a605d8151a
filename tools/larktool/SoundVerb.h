#pragma once
// larktool's "sound" verb: short sound effects made from a description of
// tones and noise, each with its own envelope, mixed and written in the
// format the output name gives: ".wav" (16-bit PCM) directly, ".mpc" and
// ".ogg" through Debian's encoders (mpcenc, oggenc) from that WAVE file.
//
// {"sampleRate": 44100,
//  "parts": [{"start": 0.0, "duration": 0.12, "tone": {"from": 880, "to": 1320},
//             "gain": 0.5, "attack": 0.005, "release": 0.06},
//            {"start": 0.02, "duration": 0.05, "noise": 7, "gain": 0.1}]}
//
// A part is a tone (a sine gliding from "from" to "to" Hz) or noise (white,
// from the given seed); its envelope rises linearly over "attack" seconds
// and falls over the last "release" seconds. The mix is clipped to full
// scale. The output is mono.
//
// "larktool sound record", "plan" and "find" make and check the play set's
// recorded sounds (tools/larktool/SoundRecording.h).

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace larktool {

// The 16-bit samples a description gives; false with a message in `error`.
bool SynthesizeSound(const Json::Value& json, std::vector<int16_t>& samples, int& sampleRate,
                     std::string& error);
// A 16-bit PCM WAVE file of the (interleaved) samples.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int sampleRate, int channels = 1);
// The samples written in the format `out`'s name gives: ".wav" directly,
// ".mpc" and ".ogg" through Debian's encoders; false with a message in `error`.
bool WriteSound(const std::vector<int16_t>& samples, int sampleRate, int channels, const std::string& out,
                std::string& error);
// Runs `args` (no shell) and waits; true when it exits 0.
bool RunProgram(const std::vector<std::string>& args);

int RunSound(const std::vector<std::string>& args);
extern const char* const kSoundUsage;

}  // namespace larktool
