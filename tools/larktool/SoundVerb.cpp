/*
 * Turns a JSON description of tones and noise into 16-bit samples and writes them as a sound file,
 * or hands the command to the recorded-sound functions. RunSound drives a build: ReadJsonFile,
 * then SynthesizeSound, which mixes in doubles and rounds once at the end, then WriteSound.
 * WriteSound takes the whole WAVE image from WaveFile and either stores it or passes it through a
 * temporary file to an encoder started by RunProgram. Failures travel up as false with a message
 * in `error`, which RunSound prints.
 */
#include "tools/larktool/SoundVerb.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "master_libs/Kesto/stream/ByteWriter.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SoundRecording.h"
#include "tools/larktool/VerbUtil.h"

extern char** environ;

namespace larktool {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sounds are effects: a few seconds at most.
constexpr double kMaxSeconds = 10.0;

// An absent member counts as success and leaves `out` alone, so the caller's initial values are
// the defaults.
bool ReadSeconds(const Json::Value& part, const char* key, const std::string& path, double& out,
                 std::string& error) {
    const Json::Value& v = part[key];
    if (v.isNull()) return true;
    if (!v.isNumeric() || v.asDouble() < 0.0 || v.asDouble() > kMaxSeconds)
        return Fail(error, Member(path, key), "expected seconds from 0 to 10");
    out = v.asDouble();
    return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test must come first: the unsigned subtraction would wrap for a text shorter than
    // `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The pointers in argv refer to the strings of `args`, which must stay unchanged until the spawn;
// the list needs at least the program's name, which is looked up in PATH.
bool RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A program ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SynthesizeSound(const Json::Value& json, std::vector<int16_t>& samples, int& sampleRate,
                     std::string& error) {
    if (!CheckMembers(json, "", {"sampleRate", "parts"}, error)) return false;
    sampleRate = 44100;
    if (!ReadInt(json, "sampleRate", 8000, 96000, sampleRate, "", error)) return false;
    const Json::Value& parts = json["parts"];
    if (!parts.isArray() || parts.empty()) return Fail(error, "parts", "expected a list of parts");
    std::vector<double> mix;
    for (Json::ArrayIndex i = 0; i < parts.size(); ++i) {
        const Json::Value& part = parts[i];
        const std::string path = "parts[" + std::to_string(i) + "]";
        if (!CheckMembers(part, path, {"start", "duration", "tone", "noise", "gain", "attack", "release"},
                          error))
            return false;
        double start = 0, duration = 0, attack = 0, release = 0, gain = 1;
        if (!ReadSeconds(part, "start", path, start, error) ||
            !ReadSeconds(part, "duration", path, duration, error) ||
            !ReadSeconds(part, "attack", path, attack, error) ||
            !ReadSeconds(part, "release", path, release, error))
            return false;
        if (part.isMember("gain")) {
            if (!part["gain"].isNumeric() || std::fabs(part["gain"].asDouble()) > 1.0)
                return Fail(error, Member(path, "gain"), "expected a gain from -1 to 1");
            gain = part["gain"].asDouble();
        }
        const bool tone = part.isMember("tone");
        // Equal answers mean that both are given or neither is; a part needs exactly one source.
        if (tone == part.isMember("noise")) return Fail(error, path, "expected either \"tone\" or \"noise\"");
        double from = 0, to = 0;
        uint32_t seed = 1;
        if (tone) {
            const Json::Value& t = part["tone"];
            if (!CheckMembers(t, Member(path, "tone"), {"from", "to"}, error)) return false;
            for (const char* key : {"from", "to"}) {
                if (!t[key].isNumeric() || t[key].asDouble() < 0 || t[key].asDouble() > sampleRate / 2.0)
                    return Fail(error, Member(Member(path, "tone"), key),
                                "expected a frequency below half the rate");
            }
            from = t["from"].asDouble();
            to = t["to"].asDouble();
        } else if (!ReadInt(part, "noise", 1, UINT32_MAX, seed, path, error)) {
            return false;
        }
        const std::size_t first = static_cast<std::size_t>(start * sampleRate);
        const std::size_t count = static_cast<std::size_t>(duration * sampleRate);
        // At 44100 Hz the limit is 441000 samples: start 9.5 with duration 1 gives 418950 + 44100
        // = 463050 and is refused.
        if (first + count > static_cast<std::size_t>(kMaxSeconds * sampleRate))
            return Fail(error, path, "the sound runs past 10 seconds");
        // The mix only grows, to the end of the part that finishes last; gaps stay silent and
        // overlapping parts add up.
        if (mix.size() < first + count) mix.resize(first + count, 0.0);
        double phase = 0;
        for (std::size_t n = 0; n < count; ++n) {
            const double t = static_cast<double>(n) / sampleRate;
            double envelope = 1.0;
            if (attack > 0 && t < attack) envelope = t / attack;
            const double left = duration - t;
            // The lower of the two ramps wins where attack and release overlap. With duration 0.12
            // and release 0.06, t = 0.09 leaves 0.03 seconds and an envelope of 0.5.
            if (release > 0 && left < release) envelope = std::min(envelope, left / release);
            double value = 0;
            if (tone) {
                const double frequency = from + (to - from) * (duration > 0 ? t / duration : 0.0);
                // The phase is summed step by step because the frequency changes: the sine of
                // frequency times t would glide at the wrong rate.
                phase += 2.0 * kPi * frequency / sampleRate;
                value = std::sin(phase);
            } else {
                // Unsigned arithmetic wraps at 32 bits, so a seed gives the same noise on each
                // run. The upper 24 bits, 0 to 16777215, map to -1 up to just below 1.
                seed = seed * 1664525u + 1013904223u;
                value = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
            }
            mix[first + n] += value * envelope * gain;
        }
    }
    samples.resize(mix.size());
    // Clipping before the cast keeps the value within int16_t: a sum of 1.3 becomes 32767, one of
    // -1.3 becomes -32767.
    for (std::size_t n = 0; n < mix.size(); ++n)
        samples[n] = static_cast<int16_t>(std::lround(std::clamp(mix[n], -1.0, 1.0) * 32767.0));
    return true;
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int sampleRate, int channels) {
    std::vector<uint8_t> out;
    kesto::stream::ByteWriter writer(out);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    writer.Bytes("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    writer.U32(36 + dataBytes);
    writer.Bytes("WAVEfmt ", 8);
    writer.U32(16);
    writer.U16(1);  // PCM
    writer.U16(static_cast<uint16_t>(channels));
    writer.U32(static_cast<uint32_t>(sampleRate));
    writer.U32(static_cast<uint32_t>(sampleRate) * 2 * static_cast<uint32_t>(channels));
    writer.U16(static_cast<uint16_t>(2 * channels));
    writer.U16(16);
    writer.Bytes("data", 4);
    writer.U32(dataBytes);
    for (int16_t s : samples) writer.I16(s);
    return out;
}

bool WriteSound(const std::vector<int16_t>& samples, int sampleRate, int channels, const std::string& out,
                std::string& error) {
    const std::vector<uint8_t> wave = WaveFile(samples, sampleRate, channels);
    if (EndsWith(out, ".wav")) {
        if (WriteFileBytes(out, wave.data(), wave.size())) return true;
        error = "cannot write " + out;
        return false;
    }
    std::vector<std::string> encoder;
    const std::string temp = out + ".wav";
    if (EndsWith(out, ".mpc")) {
        encoder = {"mpcenc", "--silent", "--overwrite", "--standard", temp, out};
    } else if (EndsWith(out, ".ogg")) {
        encoder = {"oggenc", "--quiet", "-q", "5", "-o", out, temp};
    } else {
        error = out + ": expected a .wav, .mpc or .ogg name";
        return false;
    }
    // The encoder runs only once the temporary file is written. For "a.ogg" that file is
    // "a.ogg.wav", removed whether or not the encoder succeeds.
    const bool ok = WriteFileBytes(temp, wave.data(), wave.size()) && RunProgram(encoder);
    std::remove(temp.c_str());
    if (!ok) error = encoder[0] + " failed for " + out;
    return ok;
}

// Returns the exit code: 2 for wrong usage, 1 for a failed build, 0 for success. The other
// subcommands receive the whole list, their own name included.
int RunSound(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "record") return RunSoundRecord(args);
    if (!args.empty() && args[0] == "plan") return RunSoundPlan(args);
    if (!args.empty() && args[0] == "find") return RunSoundFind(args);
    if (!args.empty() && args[0] == "seams") return RunSoundSeams(args);
    if (args.size() != 3 || args[0] != "build") {
        std::fprintf(stderr, "usage: larktool sound\n%s\n", kSoundUsage);
        return 2;
    }
    const std::string& out = args[2];
    Json::Value json;
    std::string error;
    std::vector<int16_t> samples;
    int rate = 0;
    if (!ReadJsonFile(args[1], json, error) || !SynthesizeSound(json, samples, rate, error)) {
        std::fprintf(stderr, "larktool sound: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
        return 1;
    }
    if (!WriteSound(samples, rate, 1, out, error)) {
        std::fprintf(stderr, "larktool sound: %s\n", OneLine(error).c_str());
        return 1;
    }
    return 0;
}

}  // namespace larktool
