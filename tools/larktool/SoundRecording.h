#pragma once
// The play set's sound table: which recording of an installed sound or game
// package serves which sound effect or music track, and how it is cut
// ("larktool sound record TABLE NAME OUT..."). Sounds the table leaves out
// keep their synthesised placeholder ("larktool sound build").
//
// {
//   "sampleRate": 48000,
//   "effectLoudness": -21, "musicLoudness": -23, "effectCeiling": -9, "musicCeiling": -3,
//   "packages": {"lincity-ng-data": "/usr/share/games/lincity-ng"},
//   "sounds": {
//     "sfx_ui_button_click": {"recording": "lincity-ng-data/sounds/Click.wav"},
//     "sfx_ambience_town": {"recording": "...", "start": 0.5, "length": 3, "loop": true},
//     "music_town_day": {"recording": "...", "start": 20, "length": 60, "loop": true, "music": true}
//   }
// }
// A recording is "<package>/<path inside it>", read through sox. "start" and
// "length" (seconds) cut it; an effect without them is the recording with
// its leading and trailing silence trimmed. An effect fades in over
// "fadeIn" (default 2 ms) and out over "fadeOut" (default 20 ms); a loop is
// cut at zero crossings and its end crossfades over "crossfade" seconds
// (default 0.25 s of effects, 1 s of music) into what comes before its
// start, so the last sample leads into the first as the recording went on.
// Effects are mono, music is stereo, all at "sampleRate" (the rate the
// engine mixes at). Effects are levelled to "effectLoudness" (their loudest
// 400 ms, LUFS), music to "musicLoudness" (integrated, EBU R128, LUFS);
// where that would lift a peak above "effectCeiling" or "musicCeiling"
// (dBFS), the sound is levelled lower, to the ceiling. The effects' ceiling
// leaves the mix room for the same effect started twice at once over the
// music.
//
// A sound may instead be mixed from "layers", each a recording cut as an
// effect is (its own "start", "length", "fadeIn", "fadeOut"), turned by
// "gain" dB and laid in at each of its "at" times (seconds):
//   "sfx_ambience_town": {"loop": true, "length": 36, "layers": [
//     {"recording": "...", "at": [0, 3.5, 7], "fadeIn": 0.5, "fadeOut": 0.5},
//     {"recording": "...", "at": [2.2, 13.9], "gain": -6}]}
// A layered loop is exactly "length" seconds and wraps: what passes its end
// goes on at its start, so it joins itself without a crossfade; a long
// ambience from short recordings that overlap at other times. A layered
// effect ends where its last layer does (or at "length").

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace larktool {

struct SoundRecordingLayer {
    std::string package;
    std::string path;
    double start = -1.0;
    double length = -1.0;
    double fadeIn = 0.002;
    double fadeOut = 0.02;
    double gain = 0.0;       // dB
    std::vector<double> at;  // seconds
};

struct SoundRecordingEntry {
    // Of a layered sound, its first layer's recording.
    std::string package;
    std::string path;  // inside the package's folder
    double start = -1.0;
    double length = -1.0;
    double fadeIn = 0.002;
    double fadeOut = 0.02;
    double crossfade = -1.0;
    bool loop = false;
    bool music = false;
    std::vector<SoundRecordingLayer> layers;
};

struct SoundRecordingTable {
    int sampleRate = 48000;
    double effectLoudness = -21.0;
    double musicLoudness = -23.0;
    double effectCeiling = -9.0;
    double musicCeiling = -3.0;
    std::map<std::string, std::string> packages;  // name -> folder
    std::map<std::string, SoundRecordingEntry> sounds;

    // The file a sound's recording is read from.
    std::string FileOf(const SoundRecordingEntry& entry) const;
    std::string FileOf(const SoundRecordingLayer& layer) const;
};

bool ReadSoundRecordingTable(const Json::Value& json, SoundRecordingTable& table, std::string& error);

// Interleaved float frames.
struct SoundPcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// The recording cut, faded or looped, and levelled as its entry says.
bool MakeRecordedSound(const SoundRecordingTable& table, const SoundRecordingEntry& entry, SoundPcm& out,
                       std::string& error);

// The loudness the table levels by: the loudest 400 ms (momentary LUFS) of
// an effect, the integrated loudness of music; a mono sound counts as
// played on both sides, as the mixer plays it.
double MeasureLoudness(const SoundPcm& pcm, bool music);
// The largest absolute sample.
float PeakOf(const SoundPcm& pcm);

// How a looping sound's end joins its start: the step from its last frame
// to its first, against the largest step between neighbouring frames in the
// sound (both the largest over its channels).
struct LoopSeam {
    float seamStep = 0.0f;
    float largestStep = 0.0f;
    bool Clean() const { return seamStep <= largestStep; }
};
LoopSeam MeasureLoopSeam(const SoundPcm& pcm);

// How a loop sounds where it repeats: the loudness (integrated, LUFS) of
// its last second and of its first, and the longest run of silence (every
// channel below -60 dBFS) through the seam, its end and start read as one.
struct LoopJoin {
    double seconds = 0.0;
    double before = 0.0;  // LUFS
    double after = 0.0;
    double silence = 0.0;  // seconds
    // Within 3 LU and at most 50 ms of silence.
    bool Smooth() const;
};
LoopJoin MeasureLoopJoin(const SoundPcm& pcm);

// 16-bit samples, dithered with a fixed seed (the same sound gives the
// same bytes).
std::vector<int16_t> QuantizeSound(const SoundPcm& pcm);

// Every frame of a ".wav", ".ogg" or ".mpc" file, through the game's decoders.
bool DecodeSoundFile(const std::string& path, SoundPcm& out, std::string& error);

// The sounds of a content set: every sound source under data/sounds and
// data/music, whether the table (none: the test set) gives it a recording,
// and the sounds the template tables name by file.
struct SoundPlan {
    std::vector<std::string> sources;       // every source, by name
    std::vector<std::string> placeholders;  // the synthesised ones
    std::vector<std::string> named;         // those a template table names
    std::vector<std::string> namedPlaceholders;
    std::vector<std::string> errors;  // named without a source, recordings of no source
};
SoundPlan PlanSounds(const std::string& soundsDir, const std::string& musicDir, const std::string& tablesDir,
                     const SoundRecordingTable* table);

// The figures of a mix (a WAVE file the game wrote with --audio-out) and
// where each sound is found in it: the offset of the best normalised
// cross-correlation of the sound's opening against the mix, and its value
// (1 for the sound alone, as it is); a sound at another rate than the
// mix's is resampled to it first.
struct SoundFound {
    std::string name;
    double seconds = 0.0;
    double correlation = 0.0;
};
std::vector<SoundFound> FindSounds(const SoundPcm& mix,
                                   const std::vector<std::pair<std::string, SoundPcm>>& sounds);

int RunSoundRecord(const std::vector<std::string>& args);
int RunSoundPlan(const std::vector<std::string>& args);
int RunSoundFind(const std::vector<std::string>& args);
int RunSoundSeams(const std::vector<std::string>& args);

}  // namespace larktool
