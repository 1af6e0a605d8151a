// The play set's recorded sounds: effects trimmed, faded and levelled, loops
// that join without a step, refused tables; and the play set's own table:
// every sound a recording, every package and file in data/ART.md, and one
// recording of each package converted as the data build converts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SoundRecording.h"
#include "tools/larktool/SoundVerb.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 16-bit recording at 44100 Hz (not the table's rate, so it is resampled)
// from a function of the frame and channel.
template <typename F>
void WriteRecording(const std::string& path, int channels, double seconds, F value) {
    std::vector<int16_t> samples;
    const int frames = static_cast<int>(seconds * 44100);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(std::lround(value(f, c) * 32767.0)));
    const std::vector<uint8_t> wave = larktool::WaveFile(samples, 44100, channels);
    ASSERT_TRUE(larktool::WriteFileBytes(path, wave.data(), wave.size()));
}

larktool::SoundRecordingTable TableOf(const std::string& text) {
    Json::Value json;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, json, error)) << error;
    larktool::SoundRecordingTable table;
    EXPECT_TRUE(larktool::ReadSoundRecordingTable(json, table, error)) << error;
    return table;
}

std::string TableText(const std::string& folder, const std::string& sounds) {
    return R"({"sampleRate": 48000, "effectLoudness": -20, "musicLoudness": -23, "effectCeiling": -1,
               "musicCeiling": -1,
               "packages": {"pkg": ")" +
           folder + R"("}, "sounds": {)" + sounds + "}}";
}

double Decibels(double v) {
    return 20.0 * std::log10(v);
}

TEST(SoundRecording, EffectsAreTrimmedFadedAndLevelled) {
    const kesto_test::TempDir dir;
    // 0.3 s of silence, 0.2 s of a 1 kHz tone at a tenth of full scale, 0.3 s of silence.
    WriteRecording(dir / "beep.wav", 2, 0.8, [](int f, int) {
        return f >= 13230 && f < 22050 ? 0.1 * std::sin(2 * kPi * 1000 * f / 44100.0) : 0.0;
    });
    // A loud, sharp click: levelling it to the loudness would lift its peak past the ceiling.
    WriteRecording(dir / "click.wav", 1, 0.2, [](int f, int) {
        return f == 100 ? 0.9 : f == 101 ? -0.9 : 0.0;
    });
    const larktool::SoundRecordingTable table =
        TableOf(TableText(dir.Path(), R"("beep": {"recording": "pkg/beep.wav", "fadeOut": 0.05},
                                        "click": {"recording": "pkg/click.wav"})"));
    larktool::SoundPcm beep;
    std::string error;
    ASSERT_TRUE(larktool::MakeRecordedSound(table, table.sounds.at("beep"), beep, error)) << error;
    EXPECT_EQ(beep.rate, 48000);
    EXPECT_EQ(beep.channels, 1);
    EXPECT_NEAR(static_cast<double>(beep.Frames()) / 48000, 0.2, 0.005)
        << "the silence on both sides trimmed";
    EXPECT_NEAR(larktool::MeasureLoudness(beep, false), -20.0, 0.1);
    // Faded in over 2 ms and out over 50 ms.
    EXPECT_LT(std::fabs(beep.samples.front()), 0.01f);
    EXPECT_LT(std::fabs(beep.samples.back()), 0.01f);
    float middle = 0.0f, nearEnd = 0.0f;
    for (std::size_t f = 4800; f < 4900; ++f) middle = std::max(middle, std::fabs(beep.samples[f]));
    for (std::size_t f = beep.Frames() - 240; f < beep.Frames(); ++f)
        nearEnd = std::max(nearEnd, std::fabs(beep.samples[f]));
    EXPECT_LT(nearEnd, middle * 0.15f);

    larktool::SoundPcm click;
    ASSERT_TRUE(larktool::MakeRecordedSound(table, table.sounds.at("click"), click, error)) << error;
    EXPECT_NEAR(Decibels(larktool::PeakOf(click)), -1.0, 0.01) << "held at the ceiling";
    EXPECT_LT(larktool::MeasureLoudness(click, false), -20.5) << "so quieter than the loudness";

    // Written, encoded and decoded again, the effect keeps its length and level.
    ASSERT_EQ(larktool::RunSound({"record", dir / "t.json", "beep", dir / "beep.mpc"}), 1)
        << "no table file yet";
    ASSERT_TRUE(larktool::WriteFileBytes(dir / "t.json",
                                         TableText(dir.Path(), R"("beep": {"recording": "pkg/beep.wav"})")));
    ASSERT_EQ(larktool::RunSound({"record", dir / "t.json", "beep", dir / "beep.mpc", dir / "beep.ogg"}), 0);
    for (const char* name : {"beep.mpc", "beep.ogg"}) {
        SCOPED_TRACE(name);
        larktool::SoundPcm decoded;
        ASSERT_TRUE(larktool::DecodeSoundFile(dir / name, decoded, error)) << error;
        EXPECT_EQ(decoded.rate, 48000);
        EXPECT_NEAR(static_cast<double>(decoded.Frames()) / 48000, 0.2, 0.005);
        EXPECT_NEAR(larktool::MeasureLoudness(decoded, false), -20.0, 0.5);
    }
    EXPECT_NE(larktool::RunSound({"record", dir / "t.json", "other", dir / "o.mpc"}), 0) << "no such sound";
}

TEST(SoundRecording, LoopsJoinWithoutAStep) {
    const kesto_test::TempDir dir;
    // A chord whose periods fit no loop length, under a slow swell: cut
    // anywhere, its end and start differ.
    WriteRecording(dir / "music.wav", 2, 4.0, [](int f, int c) {
        const double t = f / 44100.0;
        return (0.3 + 0.1 * std::sin(2 * kPi * 0.3 * t)) *
               (std::sin(2 * kPi * 261.7 * t) + 0.5 * std::sin(2 * kPi * (329.9 + 50 * c) * t)) / 1.5;
    });
    const larktool::SoundRecordingTable table = TableOf(TableText(
        dir.Path(),
        R"("loop": {"recording": "pkg/music.wav", "start": 1.0, "length": 2.0, "loop": true, "music": true, "crossfade": 0.5},
           "cut": {"recording": "pkg/music.wav", "start": 1.0, "length": 2.0, "music": true, "fadeIn": 0, "fadeOut": 0})"));
    larktool::SoundPcm loop, cut;
    std::string error;
    ASSERT_TRUE(larktool::MakeRecordedSound(table, table.sounds.at("loop"), loop, error)) << error;
    ASSERT_TRUE(larktool::MakeRecordedSound(table, table.sounds.at("cut"), cut, error)) << error;
    EXPECT_EQ(loop.channels, 2);
    EXPECT_NEAR(static_cast<double>(loop.Frames()) / 48000, 2.0, 0.02) << "moved to zero crossings at most";
    EXPECT_NEAR(larktool::MeasureLoudness(loop, true), -23.0, 0.1);
    const larktool::LoopSeam joined = larktool::MeasureLoopSeam(loop);
    const larktool::LoopSeam plain = larktool::MeasureLoopSeam(cut);
    EXPECT_FALSE(plain.Clean()) << "the plain cut clicks where it repeats";
    EXPECT_TRUE(joined.Clean()) << joined.seamStep << " against " << joined.largestStep;
    // The seam steps like its neighbours: the step before it and the one after are alike.
    const std::size_t n = loop.samples.size();
    const float before = loop.samples[n - 2] - loop.samples[n - 4];
    const float seam = loop.samples[0] - loop.samples[n - 2];
    const float after = loop.samples[2] - loop.samples[0];
    EXPECT_NEAR(seam, (before + after) / 2, joined.largestStep * 0.1f);

    // Music, decoded again from the file the game plays, still loops cleanly.
    ASSERT_TRUE(larktool::WriteFileBytes(
        dir / "t.json", TableText(dir.Path(), R"("loop": {"recording": "pkg/music.wav", "start": 1.0,
                                                          "length": 2.0, "loop": true, "music": true, "crossfade": 0.5})")));
    ASSERT_EQ(larktool::RunSound({"record", dir / "t.json", "loop", dir / "loop.mpc"}), 0);
    larktool::SoundPcm decoded;
    ASSERT_TRUE(larktool::DecodeSoundFile(dir / "loop.mpc", decoded, error)) << error;
    EXPECT_TRUE(larktool::MeasureLoopSeam(decoded).Clean());
}

TEST(SoundRecording, LayersAreLaidInAtTheirTimesAndLoopsWrap) {
    const kesto_test::TempDir dir;
    // Two tones of 0.5 s, told apart by their pitch.
    WriteRecording(dir / "low.wav", 1, 0.5,
                   [](int f, int) { return 0.2 * std::sin(2 * kPi * 300 * f / 44100.0); });
    WriteRecording(dir / "high.wav", 1, 0.5,
                   [](int f, int) { return 0.2 * std::sin(2 * kPi * 2000 * f / 44100.0); });
    const larktool::SoundRecordingTable table = TableOf(TableText(dir.Path(), R"(
        "loop": {"loop": true, "length": 4, "layers": [
          {"recording": "pkg/low.wav", "at": [0.5, 3.75]},
          {"recording": "pkg/high.wav", "gain": -6, "at": [2]}]},
        "effect": {"layers": [{"recording": "pkg/low.wav", "at": [0]}, {"recording": "pkg/high.wav", "at": [1]}]})"));
    const larktool::SoundRecordingEntry& loopEntry = table.sounds.at("loop");
    EXPECT_EQ(loopEntry.path, "low.wav") << "a layered sound is credited to its first layer's recording";
    larktool::SoundPcm loop, effect;
    std::string error;
    ASSERT_TRUE(larktool::MakeRecordedSound(table, loopEntry, loop, error)) << error;
    ASSERT_TRUE(larktool::MakeRecordedSound(table, table.sounds.at("effect"), effect, error)) << error;
    EXPECT_EQ(loop.Frames(), 4u * 48000) << "a layered loop is its length exactly";
    EXPECT_NEAR(static_cast<double>(effect.Frames()) / 48000, 1.5, 0.01) << "ends where its last layer does";
    // The level over 0.1 s windows, and how often the sound crosses zero there (its pitch).
    const auto rms = [&loop](double from) {
        double sum = 0;
        const std::size_t a = static_cast<std::size_t>(from * 48000);
        for (std::size_t f = a; f < a + 4800; ++f) sum += loop.samples[f] * loop.samples[f];
        return std::sqrt(sum / 4800);
    };
    const auto crossings = [&loop](double from) {
        int n = 0;
        const std::size_t a = static_cast<std::size_t>(from * 48000);
        for (std::size_t f = a + 1; f < a + 4800; ++f)
            n += (loop.samples[f - 1] < 0) != (loop.samples[f] < 0);
        return n;
    };
    EXPECT_LT(rms(0.3), 1e-3) << "nothing before the first layer";
    EXPECT_GT(rms(0.7), 0.01);
    EXPECT_NEAR(crossings(0.7), 60, 6) << "the low tone at 0.5 s";
    EXPECT_LT(rms(1.3), 1e-3);
    EXPECT_NEAR(crossings(2.2), 400, 20) << "the high tone at 2 s";
    EXPECT_NEAR(rms(0.7) / rms(2.2), 2.0, 0.2) << "the high tone 6 dB down";
    // The low tone at 3.75 s runs past the end and goes on at the start.
    EXPECT_GT(rms(3.85), 0.01);
    EXPECT_GT(rms(0.1), 0.01);
    EXPECT_NEAR(crossings(0.1), 60, 6);
    EXPECT_LT(rms(0.35), 1e-3) << "the wrapped tail ends 0.25 s in";
    EXPECT_TRUE(larktool::MeasureLoopSeam(loop).Clean()) << "a wrapped loop joins itself";

    const char* const bad[] = {
        R"("s": {"loop": true, "layers": [{"recording": "pkg/low.wav", "at": [0]}]})",
        R"("s": {"recording": "pkg/low.wav", "layers": [{"recording": "pkg/low.wav", "at": [0]}]})",
        R"("s": {"layers": []})",
        R"("s": {"layers": [{"recording": "pkg/low.wav"}]})",
        R"("s": {"layers": [{"recording": "other/low.wav", "at": [0]}]})",
        R"("s": {"length": 2, "layers": [{"recording": "pkg/low.wav", "at": [2.5]}]})",
        R"("s": {"start": 1, "layers": [{"recording": "pkg/low.wav", "at": [0]}]})",
        R"("s": {"layers": [{"recording": "pkg/low.wav", "at": [0], "pitch": 2}]})",
    };
    for (const char* sounds : bad) {
        Json::Value json;
        ASSERT_TRUE(larktool::ParseJson(TableText(dir.Path(), sounds), json, error)) << sounds;
        larktool::SoundRecordingTable refused;
        error.clear();
        EXPECT_FALSE(larktool::ReadSoundRecordingTable(json, refused, error)) << sounds;
        EXPECT_FALSE(error.empty()) << sounds;
    }
    // A layer longer than its loop cannot wrap onto itself.
    const larktool::SoundRecordingTable tight = TableOf(TableText(
        dir.Path(),
        R"("s": {"loop": true, "length": 0.3, "layers": [{"recording": "pkg/low.wav", "at": [0]}]})"));
    larktool::SoundPcm pcm;
    EXPECT_FALSE(larktool::MakeRecordedSound(tight, tight.sounds.at("s"), pcm, error));
}

TEST(SoundRecording, SeamsAreMeasuredWhereTheLoopRepeats) {
    // 4 s of a steady tone, then spoiled at its end or start as each case says.
    struct Case {
        const char* what;
        double endGain;      // over the last 1.5 s
        double silentEnd;    // seconds of digital zero at the end
        double silentStart;  // and at the start
        bool smooth;
    };
    const Case cases[] = {
        {"steady", 1.0, 0.0, 0.0, true},
        {"2 dB quieter at the end", 0.8, 0.0, 0.0, true},
        {"a quiet end restarting loud", 0.1, 0.0, 0.0, false},
        {"30 ms of silence at the end", 1.0, 0.03, 0.0, true},
        {"half a second of silence at the end", 1.0, 0.5, 0.0, false},
        {"40 ms of silence either side of the seam", 1.0, 0.04, 0.04, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        larktool::SoundPcm pcm{48000, 2, {}};
        for (int f = 0; f < 4 * 48000; ++f) {
            const double t = f / 48000.0;
            double v = 0.1 * std::sin(2 * kPi * 440 * t);
            if (t > 2.5) v *= c.endGain;
            if (t >= 4.0 - c.silentEnd || t < c.silentStart) v = 0.0;
            pcm.samples.push_back(static_cast<float>(v));
            pcm.samples.push_back(static_cast<float>(v));
        }
        const larktool::LoopJoin join = larktool::MeasureLoopJoin(pcm);
        EXPECT_NEAR(join.seconds, 4.0, 1e-6);
        EXPECT_NEAR(join.silence, c.silentEnd + c.silentStart, 0.002);
        if (c.silentEnd == 0.0) {
            EXPECT_NEAR(join.after - join.before, -20.0 * std::log10(c.endGain), 0.2);
        }
        EXPECT_EQ(join.Smooth(), c.smooth);
    }
    // The verb fails on a rough loop and passes a smooth one.
    const kesto_test::TempDir dir;
    WriteRecording(dir / "smooth.wav", 2, 3.0,
                   [](int f, int) { return 0.1 * std::sin(2 * kPi * 440 * f / 44100.0); });
    WriteRecording(dir / "rough.wav", 2, 3.0, [](int f, int) {
        return f < 2 * 44100 ? 0.1 * std::sin(2 * kPi * 440 * f / 44100.0) : 0.0;
    });
    EXPECT_EQ(larktool::RunSound({"seams", dir / "smooth.wav"}), 0);
    EXPECT_NE(larktool::RunSound({"seams", dir / "smooth.wav", dir / "rough.wav"}), 0);
}

TEST(SoundRecording, BadTablesAndRecordingsAreRefused) {
    const kesto_test::TempDir dir;
    WriteRecording(dir / "short.wav", 1, 0.5, [](int f, int) { return 0.2 * std::sin(f * 0.05); });
    WriteRecording(dir / "silent.wav", 1, 0.5, [](int, int) { return 0.0; });
    const char* const badTables[] = {
        R"("s": {"recording": "other/short.wav"})",
        R"("s": {"recording": "pkg/../short.wav"})",
        R"("s": {"recording": "short.wav"})",
        R"("s": {"recording": "pkg/short.wav", "volume": 1})",
        R"("s": {"recording": "pkg/short.wav", "music": true})",
        R"("s": {"recording": "pkg/short.wav", "loop": "yes"})",
        R"("s": {"recording": "pkg/short.wav", "length": -1})",
    };
    for (const char* sounds : badTables) {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(TableText(dir.Path(), sounds), json, error)) << sounds;
        larktool::SoundRecordingTable table;
        EXPECT_FALSE(larktool::ReadSoundRecordingTable(json, table, error)) << sounds;
        EXPECT_FALSE(error.empty());
    }
    const larktool::SoundRecordingTable table =
        TableOf(TableText(dir.Path(), R"("missing": {"recording": "pkg/none.wav"},
                       "silent": {"recording": "pkg/silent.wav"},
                       "early": {"recording": "pkg/short.wav", "start": 0.1, "length": 0.3, "loop": true},
                       "long": {"recording": "pkg/short.wav", "start": 0.3, "length": 2, "loop": true})"));
    for (const char* name : {"missing", "silent", "early", "long"}) {
        larktool::SoundPcm pcm;
        std::string error;
        EXPECT_FALSE(larktool::MakeRecordedSound(table, table.sounds.at(name), pcm, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(SoundRecording, SoundsAreFoundInAMix) {
    // Two effects laid into quiet noise at known places, at other gains.
    larktool::SoundPcm a{48000, 1, {}}, b{48000, 1, {}}, mix{48000, 2, {}};
    for (int f = 0; f < 4800; ++f)
        a.samples.push_back(static_cast<float>(0.3 * std::sin(f * 0.07 + 0.0001 * f * f)));
    for (int f = 0; f < 9600; ++f)
        b.samples.push_back(static_cast<float>(0.2 * std::sin(f * 0.013) * std::cos(f * 0.11)));
    std::uint32_t seed = 7;
    for (int f = 0; f < 96000; ++f) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f * 0.02f - 0.01f;
        float v = noise;
        if (f >= 24000 && f < 28800) v += 0.5f * a.samples[static_cast<std::size_t>(f - 24000)];
        if (f >= 60000 && f < 69600) v += 1.5f * b.samples[static_cast<std::size_t>(f - 60000)];
        mix.samples.push_back(v);
        mix.samples.push_back(v);
    }
    const std::vector<larktool::SoundFound> found = larktool::FindSounds(mix, {{"a", a}, {"b", b}});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].seconds, 0.5, 1e-3);
    EXPECT_NEAR(found[1].seconds, 1.25, 1e-3);
    EXPECT_GT(found[0].correlation, 0.9);
    EXPECT_GT(found[1].correlation, 0.9);
    // The same effect made at 44100 Hz (as the test set's sounds are) is found in the 48000 Hz mix.
    larktool::SoundPcm slower{44100, 1, {}};
    for (int f = 0; f < 4410; ++f) {
        const double at = f * 48000.0 / 44100.0;
        slower.samples.push_back(static_cast<float>(0.3 * std::sin(at * 0.07 + 0.0001 * at * at)));
    }
    const larktool::SoundFound resampled = larktool::FindSounds(mix, {{"slower", slower}})[0];
    EXPECT_NEAR(resampled.seconds, 0.5, 1e-3);
    EXPECT_GT(resampled.correlation, 0.9);
    // A sound that is not in the mix correlates poorly wherever it is put.
    larktool::SoundPcm absent{48000, 1, {}};
    for (int f = 0; f < 4800; ++f) absent.samples.push_back(static_cast<float>(0.3 * std::sin(f * 0.31)));
    EXPECT_LT(larktool::FindSounds(mix, {{"absent", absent}})[0].correlation, 0.3);
}

// The play set's table, data/art/playsound.json.
larktool::SoundRecordingTable PlayTable() {
    Json::Value json;
    std::string error;
    larktool::SoundRecordingTable table;
    EXPECT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("art/playsound.json"), json, error)) << error;
    EXPECT_TRUE(larktool::ReadSoundRecordingTable(json, table, error)) << error;
    return table;
}

TEST(PlaySetSounds, EverySoundIsARecordingAndEveryRecordingIsListed) {
    const larktool::SoundRecordingTable table = PlayTable();
    const std::string sounds = kesto_test::DataPath("sounds"), music = kesto_test::DataPath("music"),
                      tables = kesto_test::DataPath("tables");
    const larktool::SoundPlan play = larktool::PlanSounds(sounds, music, tables, &table);
    EXPECT_TRUE(play.errors.empty()) << play.errors.front();
    EXPECT_GE(play.sources.size(), 70u);
    EXPECT_TRUE(play.placeholders.empty())
        << play.placeholders.size() << " placeholders, " << play.placeholders.front();
    // The sound groups' music and ambience and the pets' sounds, by file name in their tables.
    EXPECT_GE(play.named.size(), 10u);
    EXPECT_NE(std::find(play.named.begin(), play.named.end(), "music_town_day"), play.named.end());
    EXPECT_NE(std::find(play.named.begin(), play.named.end(), "sfx_pet_bark"), play.named.end());
    EXPECT_TRUE(play.namedPlaceholders.empty());
    // The test set synthesises every one.
    const larktool::SoundPlan test = larktool::PlanSounds(sounds, music, tables, nullptr);
    EXPECT_EQ(test.placeholders, test.sources);
    EXPECT_EQ(test.namedPlaceholders, test.named);

    // Each recording is installed where the table says (scripts/install-deps.sh)
    // and named in data/ART.md with its package.
    std::ifstream in(kesto_test::DataPath("ART.md"));
    const std::string art{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const auto& [package, folder] : table.packages)
        EXPECT_NE(art.find("`" + package + "`"), std::string::npos) << package << " is not in data/ART.md";
    for (const auto& [name, entry] : table.sounds) {
        EXPECT_TRUE(std::ifstream(table.FileOf(entry)).good()) << name << ": " << table.FileOf(entry);
        EXPECT_NE(art.find(entry.path), std::string::npos)
            << name << ": " << entry.path << " is not in data/ART.md";
        for (const larktool::SoundRecordingLayer& layer : entry.layers) {
            EXPECT_TRUE(std::ifstream(table.FileOf(layer)).good()) << name << ": " << table.FileOf(layer);
            EXPECT_NE(art.find(layer.path), std::string::npos)
                << name << ": " << layer.path << " is not in data/ART.md";
        }
    }
}

TEST(PlaySetSounds, ARecordingOfEachPackageConverts) {
    const larktool::SoundRecordingTable table = PlayTable();
    const kesto_test::TempDir dir;
    // The shortest effect of each package, as the play set's data build makes it.
    std::map<std::string, std::string> picked;
    std::map<std::string, double> lengths;
    for (const auto& [name, entry] : table.sounds) {
        if (entry.music || entry.loop) continue;
        std::ifstream file(table.FileOf(entry), std::ios::binary | std::ios::ate);
        const double size = static_cast<double>(file.tellg());
        if (picked.count(entry.package) == 0 || size < lengths[entry.package]) {
            picked[entry.package] = name;
            lengths[entry.package] = size;
        }
    }
    EXPECT_EQ(picked.size(), table.packages.size()) << "a package serves nothing but music or loops";
    const std::string tablePath = kesto_test::DataPath("art/playsound.json");
    for (const auto& [package, name] : picked) {
        SCOPED_TRACE(package + ": " + name);
        const std::string out = dir / (name + ".mpc");
        ASSERT_EQ(larktool::RunSound({"record", tablePath, name, out}), 0);
        larktool::SoundPcm decoded;
        std::string error;
        ASSERT_TRUE(larktool::DecodeSoundFile(out, decoded, error)) << error;
        EXPECT_EQ(decoded.rate, table.sampleRate);
        EXPECT_EQ(decoded.channels, 1);
        EXPECT_LT(Decibels(larktool::PeakOf(decoded)), table.effectCeiling + 0.5);
        // Levelled, or held lower by the ceiling.
        EXPECT_LT(larktool::MeasureLoudness(decoded, false), table.effectLoudness + 0.5);
        EXPECT_GT(larktool::MeasureLoudness(decoded, false), table.effectLoudness - 12.0);
    }
}

// The town's ambiences, as the play set's data build layers them: each at
// least 30 s, its seam unheard (the data build measures every loop so, the
// ponds' and the puppy's too; these three of short recordings are cheap
// enough for the test build).
TEST(PlaySetSounds, TheTownsAmbiencesAreLongAndLoopUnheard) {
    const larktool::SoundRecordingTable table = PlayTable();
    for (const char* name : {"sfx_ambience_town", "sfx_ambience_winter", "sfx_ambience_island"}) {
        SCOPED_TRACE(name);
        const larktool::SoundRecordingEntry& entry = table.sounds.at(name);
        EXPECT_GE(entry.layers.size(), 10u);
        larktool::SoundPcm pcm;
        std::string error;
        ASSERT_TRUE(larktool::MakeRecordedSound(table, entry, pcm, error)) << error;
        const larktool::LoopJoin join = larktool::MeasureLoopJoin(pcm);
        EXPECT_GE(join.seconds, 30.0);
        EXPECT_TRUE(join.Smooth()) << join.before << " LUFS before the seam, " << join.after << " after, "
                                   << join.silence << " s of silence";
        EXPECT_TRUE(larktool::MeasureLoopSeam(pcm).Clean());
    }
}

}  // namespace
