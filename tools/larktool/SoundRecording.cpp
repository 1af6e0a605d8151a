/*
 * Makes finished game sounds from recordings listed in a JSON table, and measures sounds already
 * made. An entry is decoded by sox at the table's rate, cut as an effect, joined into a loop or
 * mixed from layers, then brought to a loudness under a peak ceiling and quantised to 16 bits. The
 * record command decodes what it wrote and judges that, not the samples it began with. Other
 * commands compare the table with the sound sources, find sounds in a mix and judge loop joins.
 * Samples travel interleaved in a SoundPcm; failures return false with a message.
 */
#include "tools/larktool/SoundRecording.h"

#include <ebur128.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>

#include "lib/aurik/src/Decoder.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SoundVerb.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

namespace {

// Shared by the loop crossfade and the Fourier transform further down.
constexpr double kPi = 3.14159265358979323846;
// Below this a recording's start or end counts as silence (-54 dBFS).
constexpr float kSilence = 0.002f;
// How far a loop point moves to reach a zero crossing.
constexpr double kZeroSearchSeconds = 0.02;

// Reads an optional number into `out`. The caller's value is the default: it stays untouched when
// the key is absent or null, and also when the value is refused.
bool ReadNumber(const Json::Value& obj, const char* key, double low, double high, double& out,
                const std::string& path, std::string& error) {
    const Json::Value& v = obj[key];
    if (v.isNull()) return true;
    if (!v.isNumeric() || v.asDouble() < low || v.asDouble() > high)
        return Fail(error, Member(path, key),
                    "expected a number from " + std::to_string(low) + " to " + std::to_string(high));
    out = v.asDouble();
    return true;
}

// "<package>/<path inside it>" of a listed package.
bool ReadRecording(const SoundRecordingTable& table, const Json::Value& obj, const std::string& path,
                   std::string& package, std::string& file, std::string& error) {
    // A missing or non-string value becomes an empty string, which has no slash and so fails with
    // the same message as a malformed one.
    const std::string recording = obj["recording"].isString() ? obj["recording"].asString() : std::string();
    // The first slash splits the name, so the path may hold more of them: "theme/stereo/bell.oga"
    // gives package "theme" and path "stereo/bell.oga".
    const std::size_t slash = recording.find('/');
    if (slash == std::string::npos || slash + 1 == recording.size())
        return Fail(error, Member(path, "recording"), "expected \"<package>/<path inside it>\"");
    package = recording.substr(0, slash);
    file = recording.substr(slash + 1);
    // This needs table.packages filled already, which is why the table reader handles the packages
    // before the sounds.
    if (table.packages.count(package) == 0)
        return Fail(error, Member(path, "recording"), "names a package the table does not list");
    // Refuses two dots anywhere, so a file name such as "a..b.wav" is turned down as well.
    if (file.find("..") != std::string::npos)
        return Fail(error, Member(path, "recording"), "expected a path inside the package");
    return true;
}

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, and a plain char above 127 may
    // be negative, hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The extension in lower case without its dot: "a/Bell.OGA" gives "oga". A dot that belongs to a
// folder does not count, so "v1.2/bell" gives an empty string.
std::string Extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return Lower(path.substr(dot + 1));
}

// The recording through sox: resampled to `rate` with its best filter, mixed
// down to `channels`, as float frames.
bool DecodeWithSox(const std::string& file, int rate, int channels, SoundPcm& out, std::string& error) {
    // mkstemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char temp[] = "/tmp/larktool-sox-XXXXXX";
    const int fd = mkstemp(temp);
    if (fd < 0) return Fail(error, file, "cannot make a temporary file");
    // Only the name is needed from here on, since sox opens the file itself. The file stays in
    // place, which keeps the name reserved until sox writes to it.
    close(fd);
    std::vector<std::string> args = {"sox", "-q", "-V1"};
    // Ogg Vorbis under the sound theme's own extension.
    if (Extension(file) == "oga") args.insert(args.end(), {"-t", "ogg"});
    // sox applies format options to the file that follows them, so the input's type must come
    // before this name and the raw output options before the temporary one.
    args.push_back(file);
    args.insert(args.end(), {"-t", "raw", "-e", "floating-point", "-b", "32", "-c", std::to_string(channels),
                             temp, "rate", "-v", std::to_string(rate)});
    const bool ran = RunProgram(args);
    std::string bytes;
    const bool read = ran && ReadFileBytes(temp, bytes);
    // Removed before the results are checked, so that no return below leaves the file behind.
    std::remove(temp);
    if (!ran) return Fail(error, file, "sox cannot read it (is its package installed?)");
    if (!read || bytes.empty()) return Fail(error, file, "sox gave no sound");
    out.rate = rate;
    out.channels = channels;
    // The division rounds down to whole floats, which keeps the copy below within `bytes`. The raw
    // file has no header, so rate and channels are those that were asked for.
    out.samples.resize(bytes.size() / sizeof(float));
    std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * sizeof(float));
    return true;
}

// The loudest channel's magnitude at one frame. Taking the maximum and not the mean keeps a sound
// in a single channel from passing as silence, and lets the limiter see the true peak. The frame
// must be below Frames(), as nothing is checked here.
float FrameLevel(const SoundPcm& pcm, std::size_t frame) {
    float level = 0.0f;
    for (int c = 0; c < pcm.channels; ++c)
        level = std::max(level, std::fabs(pcm.samples[frame * static_cast<std::size_t>(pcm.channels) + c]));
    return level;
}

// The frames [from, from + count) of `pcm`.
SoundPcm Slice(const SoundPcm& pcm, std::size_t from, std::size_t count) {
    SoundPcm out;
    out.rate = pcm.rate;
    out.channels = pcm.channels;
    const std::size_t n = static_cast<std::size_t>(pcm.channels);
    // `from` is clamped first, so the subtraction on the next line cannot wrap below zero. A range
    // wholly past the end gives an empty sound.
    from = std::min(from, pcm.Frames());
    count = std::min(count, pcm.Frames() - from);
    out.samples.assign(pcm.samples.begin() + static_cast<std::ptrdiff_t>(from * n),
                       pcm.samples.begin() + static_cast<std::ptrdiff_t>((from + count) * n));
    return out;
}

// The mean of the channels at one frame. Opposite channels cancel, so this serves for finding
// crossings and correlating, while FrameLevel serves for levels.
float Mono(const SoundPcm& pcm, std::size_t frame) {
    float sum = 0.0f;
    for (int c = 0; c < pcm.channels; ++c)
        sum += pcm.samples[frame * static_cast<std::size_t>(pcm.channels) + c];
    return sum / static_cast<float>(pcm.channels);
}

// The rising zero crossing of the channels' mean nearest to `frame` within
// the search distance (the frame whose value is the first at or above 0
// after one below), or `frame` itself where there is none.
std::size_t NearestZeroCrossing(const SoundPcm& pcm, std::size_t frame) {
    // At 48000 Hz this is 960 frames to each side.
    const std::size_t reach = static_cast<std::size_t>(kZeroSearchSeconds * pcm.rate);
    for (std::size_t d = 0; d <= reach; ++d) {
        // Looks outwards one frame at a time, later side first, so the first hit is the nearest
        // and a tie goes to the later frame. The inner min stops the earlier side at frame 0,
        // where the unsigned subtraction would otherwise wrap.
        for (const std::size_t f : {frame + d, frame - std::min(frame, d)}) {
            // Frame 0 has no frame before it to compare with, and anything past the end is
            // skipped, so a `frame` beyond the recording can be passed in.
            if (f >= 1 && f < pcm.Frames() && Mono(pcm, f - 1) < 0.0f && Mono(pcm, f) >= 0.0f) return f;
        }
    }
    return frame;
}

// `gain` is a linear factor; callers convert from decibels first. Nothing is clipped here, so
// samples may pass 1.0 until the ceiling is applied.
void Scale(SoundPcm& pcm, double gain) {
    for (float& s : pcm.samples) s = static_cast<float>(s * gain);
}

// A sound with no leading or trailing silence, faded in and out.
bool MakeEffect(const SoundRecordingEntry& entry, SoundPcm& pcm, std::string& error) {
    std::size_t first = 0, end = pcm.Frames();
    // Start and length pick a window first and silence is trimmed inside it, so the result can be
    // shorter than the length asked for. At 48000 Hz, start 1.0 and length 0.5 pick frames 48000
    // to 72000. A negative start means frame 0, and a length of 0 or less runs to the end.
    if (entry.start >= 0.0) first = std::min(end, static_cast<std::size_t>(entry.start * pcm.rate));
    if (entry.length > 0.0) end = std::min(end, first + static_cast<std::size_t>(entry.length * pcm.rate));
    while (first < end && FrameLevel(pcm, first) < kSilence) ++first;
    while (end > first && FrameLevel(pcm, end - 1) < kSilence) --end;
    // Also reached when the start lies past the end of the recording, since the window is then
    // empty.
    if (end <= first) return Fail(error, entry.path, "nothing but silence where the sound should be");
    pcm = Slice(pcm, first, end - first);
    const std::size_t frames = pcm.Frames();
    // The fades are measured on the trimmed sound, so they begin at its first audible frame. A
    // fade longer than the sound is cut to its length.
    const std::size_t in = std::min(frames, static_cast<std::size_t>(entry.fadeIn * pcm.rate));
    const std::size_t out = std::min(frames, static_cast<std::size_t>(entry.fadeOut * pcm.rate));
    for (std::size_t f = 0; f < frames; ++f) {
        double gain = 1.0;
        if (f < in) gain = static_cast<double>(f) / static_cast<double>(in);
        // A fade-out of 4 frames gives gains 0.75, 0.5, 0.25 and 0, so the sound ends exactly at
        // zero. Where the two fades overlap the smaller gain wins. With `out` at 0 the test never
        // holds, as at least one frame remains, so there is no division by zero.
        if (frames - f <= out)
            gain = std::min(gain, static_cast<double>(frames - 1 - f) / static_cast<double>(out));
        for (int c = 0; c < pcm.channels; ++c)
            pcm.samples[f * static_cast<std::size_t>(pcm.channels) + c] *= gain;
    }
    return true;
}

// A loop of the recording from `start` for `length` seconds, both moved to
// rising zero crossings; its last `crossfade` seconds blend (equal power)
// into the frames before its start, which lead into its first frame.
bool MakeLoop(const SoundRecordingEntry& entry, double crossfade, SoundPcm& pcm, std::string& error) {
    const std::size_t fade = static_cast<std::size_t>(crossfade * pcm.rate);
    const double startSeconds = std::max(entry.start, 0.0);
    // The blend reads the recording just before the loop's start, so that much must exist. A start
    // that was not given counts as 0 and fails here too.
    if (startSeconds < crossfade)
        return Fail(error, entry.path, "a loop's start must leave the crossfade's length before it");
    // Starting and ending at rising crossings of the mean makes the waveform go on in the same
    // direction when the end meets the start.
    std::size_t start = NearestZeroCrossing(pcm, static_cast<std::size_t>(startSeconds * pcm.rate));
    const double lengthSeconds =
        entry.length > 0.0 ? entry.length : static_cast<double>(pcm.Frames()) / pcm.rate;
    // Counted from the moved start, then moved itself, so the loop's length can differ from the
    // one asked for by up to the search distance.
    std::size_t end = NearestZeroCrossing(pcm, start + static_cast<std::size_t>(lengthSeconds * pcm.rate));
    // Checked again in frames, because the crossing search may have moved the start closer to the
    // beginning than the crossfade. The loop must be longer than two crossfades, so the blended
    // tail stays clear of its first part.
    if (end > pcm.Frames() || start < fade || end <= start + 2 * fade)
        return Fail(error, entry.path, "the loop does not fit the recording with its crossfade");
    const std::size_t length = end - start;
    SoundPcm loop = Slice(pcm, start, length);
    const std::size_t n = static_cast<std::size_t>(pcm.channels);
    for (std::size_t i = 0; i < fade; ++i) {
        // The weight runs strictly between 0 and 1. With a fade of 3 frames it is 0.25, 0.5 and
        // 0.75; at 0.5 both gains are about 0.707 and their squares add up to 1, which holds the
        // power steady for two unrelated signals.
        const double w = (static_cast<double>(i) + 1.0) / static_cast<double>(fade + 1);
        const double keep = std::cos(w * kPi / 2), lead = std::sin(w * kPi / 2);
        const std::size_t at = length - fade + i;     // in the loop
        // In the last step this is start - 1, the frame recorded just before the loop's first one,
        // so the jump back to the start follows the recording's own order.
        const std::size_t before = start - fade + i;  // in the recording
        for (std::size_t c = 0; c < n; ++c) {
            float& s = loop.samples[at * n + c];
            s = static_cast<float>(s * keep + pcm.samples[before * n + c] * lead);
        }
    }
    pcm = std::move(loop);
    return true;
}

// Turns the sound down around each frame whose level passes `ceiling`:
// the gain falls linearly over the 2 ms before such a frame (a look-ahead,
// so the peak is never cut off) and rises back over about 30 ms after it.
void LimitPeaks(SoundPcm& pcm, float ceiling) {
    const std::size_t frames = pcm.Frames();
    // 2 ms in frames, 96 at 48000 Hz. It divides the ramp below, so the rate must be at least 500;
    // the table reader accepts none under 8000.
    const std::size_t ahead = static_cast<std::size_t>(pcm.rate / 500);
    // The gain each frame needs on its own to come down to the ceiling, 1 where it is already
    // under.
    std::vector<float> need(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const float level = FrameLevel(pcm, f);
        need[f] = level > ceiling ? ceiling / level : 1.0f;
    }
    std::vector<float> gain(frames, 1.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        if (need[f] >= 1.0f) continue;
        // Spreads the reduction backwards. With a ceiling of 0.4, a frame at 0.8 needs 0.5; 48
        // frames earlier the ramp is 0.75 and 96 frames earlier it is back at 1. Where ramps of
        // several peaks overlap the lowest gain is kept.
        for (std::size_t k = 0; k <= ahead && k <= f; ++k) {
            const float ramp = need[f] + (1.0f - need[f]) * static_cast<float>(k) / static_cast<float>(ahead);
            gain[f - k] = std::min(gain[f - k], ramp);
        }
    }
    // The share of the remaining distance to 1 that the gain recovers in one frame. At 48000 Hz it
    // is about 0.0007, so after 1440 frames (30 ms) some 63 percent is regained.
    const float release = 1.0f - std::exp(-1.0f / (0.03f * static_cast<float>(pcm.rate)));
    float g = 1.0f;
    for (std::size_t f = 0; f < frames; ++f) {
        // A falling gain is followed at once and only the rise is slowed. As g never exceeds
        // gain[f], and gain[f] never exceeds need[f], no frame ends above the ceiling beyond float
        // rounding.
        g = std::min(gain[f], g + (1.0f - g) * release);
        for (int c = 0; c < pcm.channels; ++c)
            pcm.samples[f * static_cast<std::size_t>(pcm.channels) + c] *= g;
    }
}

// Each layer cut as an effect and laid in at its times; a loop wraps what
// passes its end round to its start.
bool MixLayers(const SoundRecordingTable& table, const SoundRecordingEntry& entry, SoundPcm& out,
               std::string& error) {
    // Music is kept in stereo and effects in mono, as in MakeRecordedSound. The layers are all
    // decoded to this one layout, so they can be added sample by sample.
    const int channels = entry.music ? 2 : 1;
    const std::size_t n = static_cast<std::size_t>(channels);
    std::vector<SoundPcm> clips;
    // A given length fixes the output's size. Without one it starts at 0 and grows below to the
    // end of the last clip.
    std::size_t frames = entry.length > 0.0 ? static_cast<std::size_t>(entry.length * table.sampleRate) : 0;
    for (const SoundRecordingLayer& layer : entry.layers) {
        SoundPcm clip;
        if (!DecodeWithSox(table.FileOf(layer), table.sampleRate, channels, clip, error)) return false;
        // A stand-alone entry with the layer's cut, so that MakeEffect can trim and fade it. The
        // path is there for its error message.
        SoundRecordingEntry cut;
        cut.path = layer.path;
        cut.start = layer.start;
        cut.length = layer.length;
        cut.fadeIn = layer.fadeIn;
        cut.fadeOut = layer.fadeOut;
        if (!MakeEffect(cut, clip, error)) return false;
        // A longer clip would have to wrap more than once, while the mixing below wraps a clip a
        // single time.
        if (entry.loop && clip.Frames() > frames)
            return Fail(error, layer.path, "a layer is longer than its loop");
        // The layer's gain is in decibels: -6 gives a factor of about 0.5. It is applied after the
        // cut, so the silence threshold sees the recording's own level.
        Scale(clip, std::pow(10.0, layer.gain / 20.0));
        if (entry.length <= 0.0) {
            for (const double at : layer.at)
                frames = std::max(frames, static_cast<std::size_t>(at * table.sampleRate) + clip.Frames());
        }
        clips.push_back(std::move(clip));
    }
    // Laid in a second pass, once the final length is known. Starting from zeros lets layers and
    // repeated times add up.
    out.rate = table.sampleRate;
    out.channels = channels;
    out.samples.assign(frames * n, 0.0f);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        for (const double at : entry.layers[i].at) {
            // For a 2 s loop at 48000 Hz (96000 frames), a 1 s clip at 1.5 s starts at frame
            // 72000; its first 24000 frames reach the end and the other 24000 are added from frame
            // 0. The table reader refuses times at or past the given length, which keeps this
            // position inside the output.
            const std::size_t from = static_cast<std::size_t>(at * table.sampleRate);
            const std::vector<float>& clip = clips[i].samples;
            // Up to the end, then (a loop) the rest from the start.
            const std::size_t count = std::min(clip.size(), (frames - std::min(from, frames)) * n);
            std::transform(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(count),
                           out.samples.begin() + static_cast<std::ptrdiff_t>(from * n),
                           out.samples.begin() + static_cast<std::ptrdiff_t>(from * n), std::plus<float>());
            // Without a loop, whatever passes the end is dropped.
            if (entry.loop)
                std::transform(clip.begin() + static_cast<std::ptrdiff_t>(count), clip.end(),
                               out.samples.begin(), out.samples.begin(), std::plus<float>());
        }
    }
    return true;
}

// Owns one libebur128 meter for the length of a scope, so every return path frees it. `state` is
// null when the library could not create it, and each user checks that before feeding frames.
struct EburState {
    explicit EburState(const SoundPcm& pcm, int mode)
        : state(
              ebur128_init(static_cast<unsigned>(pcm.channels), static_cast<unsigned long>(pcm.rate), mode)) {
        // Counts a mono sound as if played from two speakers, so its loudness compares with that
        // of the same sound in stereo.
        if (state != nullptr && pcm.channels == 1) ebur128_set_channel(state, 0, EBUR128_DUAL_MONO);
    }
    ~EburState() {
        if (state != nullptr) ebur128_destroy(&state);
    }
    ebur128_state* state;
};

}  // namespace

// The package's folder joined with the path inside it. An entry read from JSON finds its folder
// here, because ReadRecording refuses packages that are not listed.
std::string SoundRecordingTable::FileOf(const SoundRecordingEntry& entry) const {
    const auto package = packages.find(entry.package);
    return (package == packages.end() ? std::string() : package->second) + "/" + entry.path;
}

std::string SoundRecordingTable::FileOf(const SoundRecordingLayer& layer) const {
    const auto package = packages.find(layer.package);
    return (package == packages.end() ? std::string() : package->second) + "/" + layer.path;
}

// Fills the table in order: settings, packages, then sounds, each relying on what came before. It
// writes into the caller's table as it goes, so after a failure that table may be partly filled
// and should not be used.
bool ReadSoundRecordingTable(const Json::Value& json, SoundRecordingTable& table, std::string& error) {
    if (!CheckMembers(json, "",
                      {"sampleRate", "effectLoudness", "musicLoudness", "effectCeiling", "musicCeiling",
                       "packages", "sounds"},
                      error))
        return false;
    // Settings that are optional keep the value the table came with. Loudness and ceilings are at
    // most 0, being relative to full scale.
    if (!ReadInt(json, "sampleRate", 8000, 96000, table.sampleRate, "", error) ||
        !ReadNumber(json, "effectLoudness", -70, 0, table.effectLoudness, "", error) ||
        !ReadNumber(json, "musicLoudness", -70, 0, table.musicLoudness, "", error) ||
        !ReadNumber(json, "effectCeiling", -30, 0, table.effectCeiling, "", error) ||
        !ReadNumber(json, "musicCeiling", -30, 0, table.musicCeiling, "", error))
        return false;
    const Json::Value& packages = json["packages"];
    if (!packages.isObject()) return Fail(error, "packages", "expected an object of package folders");
    for (const std::string& name : packages.getMemberNames()) {
        if (!packages[name].isString() || packages[name].asString().empty())
            return Fail(error, Member("packages", name.c_str()), "expected the package's folder");
        table.packages[name] = packages[name].asString();
    }
    const Json::Value& sounds = json["sounds"];
    if (!sounds.isObject()) return Fail(error, "sounds", "expected an object of sounds");
    for (const std::string& name : sounds.getMemberNames()) {
        const Json::Value& s = sounds[name];
        const std::string path = Member("sounds", name.c_str());
        if (!CheckMembers(
                s, path,
                {"recording", "start", "length", "fadeIn", "fadeOut", "crossfade", "loop", "music", "layers"},
                error))
            return false;
        SoundRecordingEntry entry;
        // Decides which of the two forms the sound has. The recording, when there is one, is
        // resolved here; a layered sound gets its package and path from its layers further down.
        const bool layered = s.isMember("layers");
        if (layered && s.isMember("recording"))
            return Fail(error, path, "a sound has either a recording or layers, not both");
        if (!layered && !ReadRecording(table, s, path, entry.package, entry.path, error)) return false;
        if (!ReadNumber(s, "start", 0, 3600, entry.start, path, error) ||
            !ReadNumber(s, "length", 0.01, 3600, entry.length, path, error) ||
            !ReadNumber(s, "fadeIn", 0, 10, entry.fadeIn, path, error) ||
            !ReadNumber(s, "fadeOut", 0, 10, entry.fadeOut, path, error) ||
            !ReadNumber(s, "crossfade", 0.001, 10, entry.crossfade, path, error) ||
            !ReadBool(s, "loop", entry.loop, path, error) || !ReadBool(s, "music", entry.music, path, error))
            return false;
        // Asks for the extent of such a piece to be stated instead of taking the recording to its
        // end.
        if (entry.music && !entry.loop && !s.isMember("length"))
            return Fail(error, path, "a piece of music that does not loop needs its length");
        if (layered) {
            if (s.isMember("start") || s.isMember("crossfade"))
                return Fail(error, path, "a layered sound's layers are cut, not the sound");
            // The loop's length decides where layers wrap round, and MixLayers cannot derive it
            // from the clips.
            if (entry.loop && !s.isMember("length"))
                return Fail(error, path, "a layered loop needs its length");
            const Json::Value& layers = s["layers"];
            const std::string layersPath = Member(path, "layers");
            if (!layers.isArray() || layers.empty())
                return Fail(error, layersPath, "expected an array of layers");
            for (Json::ArrayIndex i = 0; i < layers.size(); ++i) {
                const Json::Value& l = layers[i];
                const std::string at = layersPath + "[" + std::to_string(i) + "]";
                if (!l.isObject()) return Fail(error, at, "expected a layer");
                if (!CheckMembers(l, at, {"recording", "start", "length", "fadeIn", "fadeOut", "gain", "at"},
                                  error))
                    return false;
                SoundRecordingLayer layer;
                if (!ReadRecording(table, l, at, layer.package, layer.path, error) ||
                    !ReadNumber(l, "start", 0, 3600, layer.start, at, error) ||
                    !ReadNumber(l, "length", 0.01, 3600, layer.length, at, error) ||
                    !ReadNumber(l, "fadeIn", 0, 10, layer.fadeIn, at, error) ||
                    !ReadNumber(l, "fadeOut", 0, 10, layer.fadeOut, at, error) ||
                    !ReadNumber(l, "gain", -60, 20, layer.gain, at, error))
                    return false;
                const Json::Value& times = l["at"];
                if (!times.isArray() || times.empty())
                    return Fail(error, Member(at, "at"), "expected an array of times");
                for (const Json::Value& t : times) {
                    // The sound's length is already read at this point. With a length of 8, a time
                    // of 7.9 is accepted and 8 is refused, as nothing would be left to hear.
                    // Without a length only the one-hour limit applies.
                    if (!t.isNumeric() || t.asDouble() < 0 || t.asDouble() > 3600 ||
                        (entry.length > 0 && t.asDouble() >= entry.length))
                        return Fail(error, Member(at, "at"), "expected times from 0 to the sound's length");
                    layer.at.push_back(t.asDouble());
                }
                entry.layers.push_back(layer);
            }
            // A layered sound has no file of its own. The first layer stands for it in error
            // messages and in the line the record command prints.
            entry.package = entry.layers.front().package;
            entry.path = entry.layers.front().path;
        }
        table.sounds[name] = entry;
    }
    return true;
}

// Runs an entry through its whole course: decode and cut, then level. The samples come out as
// floats under the ceiling; turning them into 16 bits is left to the caller.
bool MakeRecordedSound(const SoundRecordingTable& table, const SoundRecordingEntry& entry, SoundPcm& out,
                       std::string& error) {
    // Layers come first because MixLayers decodes and cuts them itself and does its own looping,
    // so MakeLoop and its crossfade are for a single recording only.
    if (!entry.layers.empty()) {
        if (!MixLayers(table, entry, out, error)) return false;
    } else if (!DecodeWithSox(table.FileOf(entry), table.sampleRate, entry.music ? 2 : 1, out, error)) {
        return false;
    } else if (entry.loop) {
        // Without a crossfade of its own, a music loop blends over 1 s and an effect loop over
        // 0.25 s.
        const double crossfade = entry.crossfade > 0.0 ? entry.crossfade : entry.music ? 1.0 : 0.25;
        if (!MakeLoop(entry, crossfade, out, error)) return false;
    } else if (!MakeEffect(entry, out, error)) {
        return false;
    }
    const double target = entry.music ? table.musicLoudness : table.effectLoudness;
    // Decibels to a sample magnitude: a ceiling of -6 becomes about 0.5.
    const double ceiling = std::pow(10.0, (entry.music ? table.musicCeiling : table.effectCeiling) / 20.0);
    // An effect's sharp peaks are limited so that it reaches the loudness
    // under the ceiling; limiting takes a little loudness, so it is measured
    // and limited again a few times. Music is only scaled.
    for (int pass = 0; pass < (entry.music ? 1 : 4); ++pass) {
        const double loudness = MeasureLoudness(out, entry.music);
        // Silence, or music too short or quiet for the meter, gives minus infinity, and the gain
        // below would then be infinite.
        if (!std::isfinite(loudness)) return Fail(error, entry.path, "no loudness to measure");
        // The gap in loudness units is applied as decibels: from -20 to a target of -16 the factor
        // is 10^(4/20), about 1.58.
        Scale(out, std::pow(10.0, (target - loudness) / 20.0));
        if (!entry.music) LimitPeaks(out, static_cast<float>(ceiling));
    }
    // For music this is the only guard on peaks, so a piece with high peaks ends below its target
    // loudness instead of being limited. For effects it catches at most rounding left by the
    // limiter.
    const float peak = PeakOf(out);
    if (peak > ceiling) Scale(out, ceiling / peak);
    return true;
}

// Music is measured over its whole length with the standard's gating; an effect counts by its
// loudest moment, since pauses and tails say little about how loud it seems. Minus infinity stands
// for no measurable loudness, which callers test with isfinite.
double MeasureLoudness(const SoundPcm& pcm, bool music) {
    EburState meter(pcm, music ? EBUR128_MODE_I : EBUR128_MODE_M);
    if (meter.state == nullptr || pcm.Frames() == 0) return -HUGE_VAL;
    if (music) {
        ebur128_add_frames_float(meter.state, pcm.samples.data(), pcm.Frames());
        double loudness = -HUGE_VAL;
        return ebur128_loudness_global(meter.state, &loudness) == EBUR128_SUCCESS ? loudness : -HUGE_VAL;
    }
    // The loudest 400 ms window, moved 10 ms at a time; a sound shorter than
    // the window is measured over the window, silence after it.
    const std::size_t step = static_cast<std::size_t>(pcm.rate / 100);
    std::vector<float> padded = pcm.samples;
    // Adds 400 ms of silence, 19200 frames at 48000 Hz. That also lets a short sound lie wholly
    // inside one window before the feed ends.
    padded.resize(padded.size() + static_cast<std::size_t>(pcm.rate * 2 / 5 * pcm.channels), 0.0f);
    const std::size_t frames = padded.size() / static_cast<std::size_t>(pcm.channels);
    double loudest = -HUGE_VAL;
    for (std::size_t at = 0; at < frames; at += step) {
        // The last step may be shorter than the others, so the meter never reads past the padded
        // samples.
        const std::size_t count = std::min(step, frames - at);
        ebur128_add_frames_float(meter.state, padded.data() + at * static_cast<std::size_t>(pcm.channels),
                                 count);
        double momentary = -HUGE_VAL;
        if (ebur128_loudness_momentary(meter.state, &momentary) == EBUR128_SUCCESS)
            loudest = std::max(loudest, momentary);
    }
    return loudest;
}

float PeakOf(const SoundPcm& pcm) {
    float peak = 0.0f;
    for (float s : pcm.samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Compares the jump from the last frame to the first with the largest jump between neighbouring
// frames inside the sound. A seam step of 0.05 in a sound that steps by up to 0.08 does not stand
// out, while the same step in a slow, smooth tone would click.
LoopSeam MeasureLoopSeam(const SoundPcm& pcm) {
    LoopSeam seam;
    const std::size_t frames = pcm.Frames();
    const std::size_t n = static_cast<std::size_t>(pcm.channels);
    // With fewer than two frames there is no inner step to compare with, so the result keeps its
    // initial values.
    if (frames < 2) return seam;
    for (std::size_t f = 1; f < frames; ++f) {
        for (std::size_t c = 0; c < n; ++c)
            seam.largestStep =
                std::max(seam.largestStep, std::fabs(pcm.samples[f * n + c] - pcm.samples[(f - 1) * n + c]));
    }
    for (std::size_t c = 0; c < n; ++c)
        seam.seamStep =
            std::max(seam.seamStep, std::fabs(pcm.samples[c] - pcm.samples[(frames - 1) * n + c]));
    return seam;
}

// Both sides of the seam must be measurable, within 3 LU of each other and with at most 50 ms of
// quiet between them. Seconds at -20 and -22.5 LUFS with 40 ms of quiet pass; 60 ms of quiet fails
// whatever the levels.
bool LoopJoin::Smooth() const {
    return std::isfinite(before) && std::isfinite(after) && std::fabs(before - after) <= 3.0 &&
           silence <= 0.05;
}

// Looks at how a loop joins over a second to each side, where MeasureLoopSeam looks at a single
// step. It can catch a fade or a gap at the seam that ends in a perfectly small step.
LoopJoin MeasureLoopJoin(const SoundPcm& pcm) {
    LoopJoin join;
    const std::size_t frames = pcm.Frames();
    if (pcm.rate <= 0 || frames == 0) {
        join.before = join.after = -HUGE_VAL;
        return join;
    }
    join.seconds = static_cast<double>(frames) / pcm.rate;
    // For a loop under one second both measurements cover the whole of it, so `before` and `after`
    // come out alike.
    const std::size_t second = std::min(frames, static_cast<std::size_t>(pcm.rate));
    // Loudness over one second: a quiet second is measured as it is, not gated away.
    const auto loudness = [&pcm](std::size_t from, std::size_t count) {
        // The short-term mode keeps 3 s of frames, enough for a one-second window.
        EburState meter(pcm, EBUR128_MODE_S);
        if (meter.state == nullptr) return -HUGE_VAL;
        ebur128_add_frames_float(meter.state,
                                 pcm.samples.data() + from * static_cast<std::size_t>(pcm.channels), count);
        double value = -HUGE_VAL;
        // The window is given in milliseconds and matches the frames just fed: 48000 frames at
        // 48000 Hz give 1000, and 12000 give 250.
        if (ebur128_loudness_window(meter.state, static_cast<unsigned long>(count * 1000 / pcm.rate),
                                    &value) != EBUR128_SUCCESS)
            return -HUGE_VAL;
        return value;
    };
    join.before = loudness(frames - second, second);
    join.after = loudness(0, second);
    // Silence running from the seam backwards and forwards.
    constexpr float kQuiet = 0.001f;
    // The quiet tail is counted first and the head search stops where it begins, so a loop that is
    // quiet throughout counts each frame once.
    std::size_t back = 0, ahead = 0;
    while (back < frames && FrameLevel(pcm, frames - 1 - back) < kQuiet) ++back;
    while (ahead < frames - back && FrameLevel(pcm, ahead) < kQuiet) ++ahead;
    join.silence = static_cast<double>(back + ahead) / pcm.rate;
    return join;
}

// Converts to 16 bits for the encoders. The dither's seed is fixed, so the same samples always
// give the same output.
std::vector<int16_t> QuantizeSound(const SoundPcm& pcm) {
    std::vector<int16_t> out(pcm.samples.size());
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned product wraps on overflow, as the generator intends. The top 24 bits
        // divided by 2^24 give a number from 0 up to but not including 1, so the difference of two
        // lies between -1 and 1, with values near 0 the likeliest.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Triangular dither of one step, so quiet fades keep their shape.
        const double dither = next() - next();
        const double v = std::round(static_cast<double>(pcm.samples[i]) * 32767.0 + dither);
        // The clamp stops loud samples from overflowing when cast, dither included. The range is
        // symmetric, so -32768 is not used.
        out[i] = static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
    }
    return out;
}

// Decodes a finished sound with the decoder library, not with sox. The extension alone picks the
// decoder, and rate and channels are taken from the file.
bool DecodeSoundFile(const std::string& path, SoundPcm& out, std::string& error) {
    const std::string ext = Extension(path);
    aurik::DecoderKind kind;
    if (ext == "wav") {
        kind = aurik::DecoderKind::Wav;
    } else if (ext == "ogg") {
        kind = aurik::DecoderKind::Vorbis;
    } else if (ext == "mpc") {
        kind = aurik::DecoderKind::Musepack;
    } else {
        return Fail(error, path, "expected a .wav, .ogg or .mpc file");
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return Fail(error, path, "cannot read it");
    auto data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    std::string why;
    std::unique_ptr<aurik::Decoder> decoder = aurik::Decoder::Open(kind, data, &why);
    if (!decoder) return Fail(error, path, why);
    out.rate = decoder->GetSampleRate();
    out.channels = decoder->GetChannels();
    out.samples.clear();
    // Room for 4096 frames of all channels. Read counts in frames, so its result is multiplied by
    // the channels to get samples.
    std::vector<float> block(4096 * static_cast<std::size_t>(out.channels));
    for (int got; (got = decoder->Read(block.data(), 4096)) > 0;)
        out.samples.insert(out.samples.end(), block.begin(), block.begin() + got * out.channels);
    if (out.samples.empty()) return Fail(error, path, "no frames decoded");
    return true;
}

namespace {

// The name each string of a template table gives a sound by file
// ("sfx_pet_bark.mpc" -> "sfx_pet_bark").
void CollectSoundNames(const Json::Value& value, std::set<std::string>& names) {
    if (value.isString()) {
        // Only values are looked at, not the keys of objects. A text with a slash is a path and
        // not a bare sound name, so it is passed over.
        const std::string text = value.asString();
        const std::string ext = Extension(text);
        if ((ext == "mpc" || ext == "ogg" || ext == "wav") && text.find('/') == std::string::npos)
            names.insert(Lower(text.substr(0, text.size() - ext.size() - 1)));
    } else if (value.isArray() || value.isObject()) {
        for (const Json::Value& member : value) CollectSoundNames(member, names);
    }
}

// The stems of the .json files directly inside a folder. They are sorted because a directory gives
// its entries in no fixed order; a folder that cannot be opened gives an empty list.
std::vector<std::string> SourceNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Sets the sound sources against two things: the recordings in `table` and the names the template
// tables use. A null table means no recordings, so every source is then a placeholder. Problems
// are collected in the plan rather than ending it.
SoundPlan PlanSounds(const std::string& soundsDir, const std::string& musicDir, const std::string& tablesDir,
                     const SoundRecordingTable* table) {
    SoundPlan plan;
    std::set<std::string> sources;
    for (const std::string& dir : {soundsDir, musicDir}) {
        for (const std::string& name : SourceNames(dir)) {
            sources.insert(name);
            plan.sources.push_back(name);
            if (table == nullptr || table->sounds.count(name) == 0) plan.placeholders.push_back(name);
        }
    }
    // A set, so a name used by many tables is listed once and in sorted order.
    std::set<std::string> named;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tablesDir, ec)) {
        if (entry.path().extension() != ".json") continue;
        Json::Value json;
        std::string error;
        // An unreadable table is reported and passed over, so one run shows all the broken ones.
        if (!ReadJsonFile(entry.path().string(), json, error)) {
            plan.errors.push_back(error);
            continue;
        }
        CollectSoundNames(json, named);
    }
    for (const std::string& name : named) {
        // A name no sound has ("error.mpc": a pet kind without a sound) plays nothing, in both sets.
        if (sources.count(name) == 0) continue;
        plan.named.push_back(name);
        if (table == nullptr || table->sounds.count(name) == 0) plan.namedPlaceholders.push_back(name);
    }
    if (table != nullptr) {
        // The reverse check: a recording under a name without a source, such as a misspelt one,
        // would otherwise go unnoticed.
        for (const auto& [name, entry] : table->sounds) {
            if (sources.count(name) == 0)
                plan.errors.push_back("the table records \"" + name + "\", which no sound is");
        }
    }
    return plan;
}

namespace {

// In-place radix-2 transform of a power-of-two length.
void Transform(std::vector<std::complex<double>>& a, bool inverse) {
    // The length must be a power of two, since each stage splits blocks into equal halves.
    // FindSounds sees to it by doubling a size from 1.
    const std::size_t n = a.size();
    // Puts the elements in bit-reversed order by counting j upwards from its highest bit. For
    // length 8, i = 1, 2, 3, 4 meet j = 4, 2, 6, 1. Swapping only when i < j keeps a pair from
    // being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into full ones, doubling until the whole array is one
    // block. `w` turns by one step of the angle for each pair.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * kPi / static_cast<double>(len) * (inverse ? 1 : -1);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t j = 0; j < len / 2; ++j) {
                const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= unit;
            }
        }
    }
    // Divides by the length so that a forward and an inverse transform together give back the
    // input.
    if (inverse) {
        for (auto& x : a) x /= static_cast<double>(n);
    }
}

// Linear interpolation from one rate to another: enough to correlate by.
std::vector<double> AtRate(const std::vector<double>& in, int from, int to) {
    if (from == to || from <= 0 || to <= 0 || in.empty()) return in;
    // The size scales with the rates: 22050 frames from 22050 to 44100 Hz become 44100. Output
    // frame 3 then lies at input position 1.5 and is the mean of frames 1 and 2.
    std::vector<double> out(in.size() * static_cast<std::size_t>(to) / static_cast<std::size_t>(from));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double at = static_cast<double>(i) * from / to;
        const std::size_t k = std::min(static_cast<std::size_t>(at), in.size() - 1);
        const double w = at - static_cast<double>(k);
        // The last input frame has no neighbour to blend with and is held.
        out[i] = k + 1 < in.size() ? in[k] * (1.0 - w) + in[k + 1] * w : in[k];
    }
    return out;
}

std::vector<double> MonoOf(const SoundPcm& pcm) {
    std::vector<double> out(pcm.Frames());
    for (std::size_t f = 0; f < out.size(); ++f) out[f] = Mono(pcm, f);
    return out;
}

}  // namespace

// Finds the best place of each sound in the mix by normalised cross-correlation, computed through
// the transform because comparing every position directly would be slow. There is one result per
// sound, in the order given; one that cannot be compared keeps its initial values.
std::vector<SoundFound> FindSounds(const SoundPcm& mix,
                                   const std::vector<std::pair<std::string, SoundPcm>>& sounds) {
    std::vector<SoundFound> found;
    const std::vector<double> m = MonoOf(mix);
    std::size_t size = 1;
    // Long enough that no correlation of a sound's opening (3 s at most) wraps around.
    while (size < m.size() + static_cast<std::size_t>(3 * mix.rate)) size <<= 1;
    // Transformed once and reused for every sound.
    std::vector<std::complex<double>> mixSpectrum(size);
    for (std::size_t i = 0; i < m.size(); ++i) mixSpectrum[i] = m[i];
    Transform(mixSpectrum, false);
    // Running energy of the mix, for the correlation's normalisation.
    std::vector<double> energy(m.size() + 1, 0.0);
    // energy[i] is the sum of squares before frame i, so the energy of any window is one
    // subtraction of two entries.
    for (std::size_t i = 0; i < m.size(); ++i) energy[i + 1] = energy[i] + m[i] * m[i];
    for (const auto& [name, pcm] : sounds) {
        SoundFound result;
        result.name = name;
        // The sound's opening: up to 3 s, from 1 s in where the sound is long
        // (past the fade a track may start with).
        // At the mix's rate (the test set's sounds are made at another).
        std::vector<double> s = AtRate(MonoOf(pcm), pcm.rate, mix.rate);
        // A 10 s sound is compared by its seconds 1 to 4, a 5 s sound by its first 3 s, and a 2 s
        // sound whole.
        const std::size_t skip = s.size() > static_cast<std::size_t>(6 * mix.rate) ? mix.rate : 0;
        const std::size_t count = std::min(s.size() - skip, static_cast<std::size_t>(3 * mix.rate));
        // An excerpt longer than the mix fits nowhere in it, and an empty one matches nothing.
        if (pcm.rate <= 0 || count == 0 || count > m.size()) {
            found.push_back(result);
            continue;
        }
        s.assign(s.begin() + static_cast<std::ptrdiff_t>(skip),
                 s.begin() + static_cast<std::ptrdiff_t>(skip + count));
        double norm = 0.0;
        for (double v : s) norm += v * v;
        std::vector<std::complex<double>> spectrum(size);
        for (std::size_t i = 0; i < count; ++i) spectrum[i] = s[i];
        Transform(spectrum, false);
        // Multiplying by the conjugate makes the inverse transform a correlation rather than a
        // convolution: entry t becomes the sum of mix[t + i] times sound[i].
        for (std::size_t i = 0; i < size; ++i) spectrum[i] = mixSpectrum[i] * std::conj(spectrum[i]);
        Transform(spectrum, true);
        // Only positions where the whole excerpt lies inside the mix are judged.
        for (std::size_t t = 0; t + count <= m.size(); ++t) {
            const double local = energy[t + count] - energy[t];
            // Skips stretches of silence in the mix and silent sounds, where the division below
            // would blow up rounding noise.
            if (local <= 1e-9 || norm <= 1e-12) continue;
            // Dividing by both energies takes volume out of the comparison. The value is 1 where
            // the mix is just the sound at some positive gain, and falls as other sounds overlap
            // it.
            const double c = spectrum[t].real() / std::sqrt(local * norm);
            // A strict comparison, so the earliest of equal matches is kept.
            if (c > result.correlation) {
                result.correlation = c;
                result.seconds = static_cast<double>(t) / mix.rate;
            }
        }
        found.push_back(result);
    }
    return found;
}

namespace {

// Name of a sound file without its folder and extension.
std::string StemOf(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

double Decibels(double v) {
    return v > 0.0 ? 20.0 * std::log10(v) : -HUGE_VAL;
}

int SoundUsage() {
    std::fprintf(stderr, "usage: larktool sound\n%s\n", kSoundUsage);
    return 2;
}

bool LoadTable(const std::string& path, SoundRecordingTable& table, std::string& error) {
    Json::Value json;
    return ReadJsonFile(path, json, error) && ReadSoundRecordingTable(json, table, error);
}

}  // namespace

// Renders the sound once and writes it to each output given, so different formats come from the
// same samples. The first output that fails ends the run, and files written up to then stay.
int RunSoundRecord(const std::vector<std::string>& args) {
    // record TABLE NAME OUT...
    if (args.size() < 4) return SoundUsage();
    SoundRecordingTable table;
    std::string error;
    if (!LoadTable(args[1], table, error)) return Fail(args[1] + ": " + error);
    const auto entry = table.sounds.find(args[2]);
    if (entry == table.sounds.end()) return Fail(args[1] + ": no recording for " + args[2]);
    SoundPcm pcm;
    if (!MakeRecordedSound(table, entry->second, pcm, error)) return Fail(args[2] + ": " + error);
    const std::vector<int16_t> samples = QuantizeSound(pcm);
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (!WriteSound(samples, pcm.rate, pcm.channels, args[i], error)) return Fail(args[2] + ": " + error);
        // What the game will play: the file decoded again.
        SoundPcm decoded;
        if (!DecodeSoundFile(args[i], decoded, error)) return Fail(args[2] + ": " + error);
        const float peak = PeakOf(decoded);
        // A lossy encoder can raise peaks above those it was given, so the ceiling kept before
        // encoding does not settle this.
        if (peak >= 32767.0f / 32768.0f) return Fail(args[i] + ": a sample at full scale after encoding");
        std::string loop;
        // Encoding can also disturb the samples around the seam, so the join is measured on the
        // decoded file.
        if (entry->second.loop) {
            const LoopSeam seam = MeasureLoopSeam(decoded);
            if (!seam.Clean())
                return Fail(args[i] + ": its end steps " + std::to_string(seam.seamStep) +
                            " into its start, more than its largest step " +
                            std::to_string(seam.largestStep));
            char text[96];
            std::snprintf(text, sizeof text, ", loops: seam step %.4f, largest step %.4f", seam.seamStep,
                          seam.largestStep);
            loop = text;
        }
        std::printf("%s: %s, %.2f s, %.1f LUFS, peak %.1f dBFS%s\n", StemOf(args[i]).c_str(),
                    (entry->second.layers.empty()
                         ? entry->second.package + "/" + entry->second.path
                         : std::to_string(entry->second.layers.size()) + " layers, the first " +
                               entry->second.package + "/" + entry->second.path)
                        .c_str(),
                    static_cast<double>(decoded.Frames()) / decoded.rate,
                    MeasureLoudness(decoded, entry->second.music), Decibels(peak), loop.c_str());
    }
    return 0;
}

int RunSoundPlan(const std::vector<std::string>& args) {
    // plan SOUNDS_DIR MUSIC_DIR TABLES_DIR [TABLE]
    if (args.size() != 4 && args.size() != 5) return SoundUsage();
    SoundRecordingTable table;
    std::string error;
    if (args.size() == 5 && !LoadTable(args[4], table, error)) return Fail(args[4] + ": " + error);
    const SoundPlan plan = PlanSounds(args[1], args[2], args[3], args.size() == 5 ? &table : nullptr);
    for (const std::string& e : plan.errors) std::fprintf(stderr, "larktool sound plan: %s\n", e.c_str());
    std::printf(
        "%s set: %zu sounds, %zu recordings, %zu synthesised placeholders; the tables name %zu, "
        "%zu of them placeholders\n",
        args.size() == 5 ? "play" : "test", plan.sources.size(),
        plan.sources.size() - plan.placeholders.size(), plan.placeholders.size(), plan.named.size(),
        plan.namedPlaceholders.size());
    for (const std::string& name : plan.placeholders) std::printf("  placeholder: %s\n", name.c_str());
    // Placeholders are only reported; the exit code is 1 for errors alone, such as an unreadable
    // table or a recording without a source.
    return plan.errors.empty() ? 0 : 1;
}

int RunSoundFind(const std::vector<std::string>& args) {
    // find MIX.wav SOUND...
    if (args.size() < 3) return SoundUsage();
    SoundPcm mix;
    std::string error;
    if (!DecodeSoundFile(args[1], mix, error)) return Fail(error);
    // Counts samples and not frames, so a stereo frame at full scale in both channels counts
    // twice.
    std::size_t fullScale = 0;
    for (float s : mix.samples) fullScale += std::fabs(s) >= 32767.0f / 32768.0f ? 1 : 0;
    std::printf(
        "%s: %.1f s, peak %.1f dBFS, %zu samples at full scale, %.1f LUFS integrated, loudest 400 ms "
        "%.1f LUFS\n",
        args[1].c_str(), static_cast<double>(mix.Frames()) / mix.rate, Decibels(PeakOf(mix)), fullScale,
        MeasureLoudness(mix, true), MeasureLoudness(mix, false));
    std::vector<std::pair<std::string, SoundPcm>> sounds;
    for (std::size_t i = 2; i < args.size(); ++i) {
        SoundPcm pcm;
        if (!DecodeSoundFile(args[i], pcm, error)) return Fail(error);
        sounds.emplace_back(StemOf(args[i]), std::move(pcm));
    }
    for (const SoundFound& f : FindSounds(mix, sounds))
        std::printf("  %-40s correlation %.3f at %.3f s\n", f.name.c_str(), f.correlation, f.seconds);
    return 0;
}

// Judges every loop given before returning, so one run lists all rough seams. A file that cannot
// be decoded ends it at once. The exit code is 0 only when each join is smooth.
int RunSoundSeams(const std::vector<std::string>& args) {
    // seams LOOP...
    if (args.size() < 2) return SoundUsage();
    int rough = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        SoundPcm pcm;
        std::string error;
        if (!DecodeSoundFile(args[i], pcm, error)) return Fail(error);
        const LoopJoin join = MeasureLoopJoin(pcm);
        const bool smooth = join.Smooth();
        std::printf(
            "%s: %.1f s, last second %.1f LUFS, first second %.1f LUFS (%.1f LU), silence at the seam "
            "%.0f ms%s\n",
            StemOf(args[i]).c_str(), join.seconds, join.before, join.after,
            std::fabs(join.before - join.after), join.silence * 1000.0, smooth ? "" : ": an audible seam");
        rough += smooth ? 0 : 1;
    }
    return rough == 0 ? 0 : 1;
}

}  // namespace larktool
