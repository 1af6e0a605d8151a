// The sound manager over a recording stand-in of the audio engine and an
// in-memory group of files.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/input/SoundMgr.h"
#include "game/input/testing/RecordingSoundEngine.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace {

using game::SoundDataHandle;
using game::SoundEmitterHandle;
using game::SoundMgr;
using game_test::RecordingEngine;

// Serves files from memory and records every name looked up.
class MemoryFiles : public kesto::stream::IStreamFactory {
public:
    void Add(const std::string& name, const std::string& bytes) { m_files[name] = bytes; }
    kesto::stream::IStream* Open(const kesto::String& name) override {
        for (const auto& [file, bytes] : m_files) {
            if (kesto::String(file) == name) {
                auto* stream =
                    new kesto::stream::MemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()), name);
                // Ownership stays with the factory: the stream is remembered until Close gets it
                // back, so OpenCount tells how many opened files were never closed.
                m_open.insert(stream);
                return stream;
            }
        }
        return nullptr;
    }
    bool Close(kesto::stream::IStream* stream) override {
        // Only a stream that this factory opened and has not yet closed is deleted; a foreign
        // pointer or a second Close returns false and touches nothing.
        if (m_open.erase(stream) == 0) return false;
        delete stream;
        return true;
    }
    void Refresh() override {}
    void GetFileList(std::vector<kesto::ci_string>&, const kesto::ci_string&) override {}
    uint32_t GetFileCount() override { return static_cast<uint32_t>(m_files.size()); }
    kesto::ci_string GetPath() const override { return "memory"; }
    kesto::ci_string GetExtension() const override { return ""; }
    // The stream manager asks this before every Open.
    bool HasFile(const kesto::String& name) override {
        asked.push_back(name.c_str());
        for (const auto& entry : m_files) {
            if (kesto::String(entry.first) == name) return true;
        }
        return false;
    }
    std::size_t OpenCount() const { return m_open.size(); }

    std::vector<std::string> asked;

private:
    std::map<std::string, std::string> m_files;
    std::set<kesto::stream::IStream*> m_open;
};

class SoundMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream manager and the application info are global, so both are set here and reset
        // in TearDown; otherwise one test's files and frame time would reach the next.
        kesto::stream::StreamManager::ResetForTests();
        kesto::stream::StreamManager::GetInstance().AddFactory("main", m_files);
        m_app.SetFrameTime(17);
        kesto::System::SetApplicationInfo("", &m_app, "");
        m_files->Add("sounds/sfx_click.mpc", "click");
        m_files->Add("top.wav", "top");
        m_files->Add("sounds/odd.mp3", "odd");
        m_files->Add("music/m_froggy.mpc", "froggy");
        m_files->Add("music/m_lose.ogg", "lose");
        m_sound = std::make_unique<SoundMgr>(&m_engine);
    }
    void TearDown() override {
        // The sound manager goes before the stream count is taken, so files it would close only on
        // destruction are not counted as left open.
        m_sound.reset();
        EXPECT_EQ(0u, m_files->OpenCount());
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::ResetForTests();
    }
    // Shorthand for a sound without loop, fade-in or voice parameter. The default group -1 is not
    // a real group: the tests below see such a sound land in group 1.
    int Play(const char* name, int group = -1, float gain = 1.0f) {
        return m_sound->PlaySound(name, "main", false, gain, 0, 0, group);
    }

    std::shared_ptr<MemoryFiles> m_files = std::make_shared<MemoryFiles>();
    RecordingEngine m_engine;
    kesto::NullApplication m_app;
    std::unique_ptr<SoundMgr> m_sound;
};

TEST_F(SoundMgrTest, StartsAndEndsTheEngine) {
    m_sound->Init();
    m_sound->LoadSoundDescription();
    m_sound.reset();
    EXPECT_EQ((std::vector<std::string>{"Initialize", "Hooks", "UserMusicMask 1",
                                        "Description lh_aurik_sdd.xml", "Shutdown"}),
              m_engine.calls);
}

TEST_F(SoundMgrTest, ReadsEachFileOnceAndNumbersTheSounds) {
    // The names differ in case only, and both plays must share one read: a single lookup, a single
    // load and data handle 0 for both emitters.
    EXPECT_EQ(0, Play("SFX_Click.MPC"));
    EXPECT_EQ(1, Play("sfx_click.mpc"));
    EXPECT_EQ(std::vector<std::string>{"sounds/sfx_click.mpc"}, m_files->asked);
    ASSERT_EQ(1u, m_engine.loads.size());
    const RecordingEngine::Load& load = m_engine.loads[0];
    EXPECT_EQ(0, load.sourceKind);
    EXPECT_EQ("click", load.bytes);
    EXPECT_TRUE(load.copy);
    EXPECT_FALSE(load.owned);
    EXPECT_EQ(game::kDecoderMpc, load.decoder);
    EXPECT_EQ(1, load.mode);

    ASSERT_EQ(2u, m_engine.emitters.size());
    for (const RecordingEngine::Emitter& emitter : m_engine.emitters) {
        EXPECT_EQ(0, emitter.data);
        EXPECT_EQ(1, emitter.group);
        EXPECT_FALSE(emitter.loop);
        EXPECT_EQ(0.0f, emitter.fadeIn);
        EXPECT_EQ(1.0f, emitter.gain);
        EXPECT_EQ(0.0f, emitter.gainFade);
        EXPECT_EQ(-1, emitter.param);
    }
    EXPECT_EQ(2u, m_sound->GetGroupCount(1));
    EXPECT_EQ(2u, m_sound->GetPlayingSounds().size());

    // Loop, fade-in, voice parameter and group pass through.
    EXPECT_EQ(2, m_sound->PlaySound("sfx_click.mpc", "main", true, 0.5f, 300, 7, 4));
    const RecordingEngine::Emitter& looped = m_engine.emitters.back();
    EXPECT_TRUE(looped.loop);
    EXPECT_FLOAT_EQ(0.3f, looped.fadeIn);
    EXPECT_EQ(7u, looped.voice);
    EXPECT_EQ(4, looped.group);
    EXPECT_EQ(0.5f, looped.gain);
    EXPECT_EQ(1u, m_sound->GetGroupCount(4));
}

TEST_F(SoundMgrTest, FallsBackToTheBareNameAndCachesNoFailure) {
    EXPECT_EQ(0, Play("top.wav"));
    EXPECT_EQ((std::vector<std::string>{"sounds/top.wav", "top.wav"}), m_files->asked);
    EXPECT_EQ(game::kDecoderWav, m_engine.loads.at(0).decoder);

    m_files->asked.clear();
    EXPECT_EQ(-1, Play("missing.wav"));
    EXPECT_EQ(-1, Play("missing.wav"));
    EXPECT_EQ(4u, m_files->asked.size());
    // A file with an extension no decoder reads is refused and looked for again.
    EXPECT_EQ(-1, Play("odd.mp3"));
    EXPECT_EQ(-1, Play("odd.mp3"));
    EXPECT_EQ(1u, m_engine.loads.size());
    EXPECT_EQ(1u, m_sound->GetGroupCount(1));
    // Number 1 directly follows 0, so the four failed plays in between used up no sound number.
    EXPECT_EQ(1, Play("top.wav"));
}

TEST_F(SoundMgrTest, ChannelGroupsAndGain) {
    // A negative group falls back to group 1, and the gain is held within 0 to 10: 20 becomes 10
    // here, and -1 becomes 0 below.
    EXPECT_EQ(0, Play("sfx_click.mpc", -5, 20.0f));
    EXPECT_EQ(1, m_engine.emitters.back().group);
    EXPECT_EQ(10.0f, m_engine.emitters.back().gain);
    EXPECT_EQ(1, Play("sfx_click.mpc", 31, -1.0f));
    EXPECT_EQ(31, m_engine.emitters.back().group);
    EXPECT_EQ(0.0f, m_engine.emitters.back().gain);

    // A group the engine does not have is refused before the file is looked up.
    m_files->asked.clear();
    // The file does not exist either, so -1 alone would prove nothing; the empty lookup list shows
    // that the group was checked first.
    EXPECT_EQ(-1, Play("new.wav", 32));
    EXPECT_TRUE(m_files->asked.empty());

    // A full group refuses before the file is looked up, and only that group.
    for (int i = 0; i < 999; ++i) ASSERT_NE(-1, Play("sfx_click.mpc", 5));
    EXPECT_EQ(999u, m_sound->GetGroupCount(5));
    EXPECT_EQ(-1, Play("top.wav", 5));
    EXPECT_TRUE(m_files->asked.empty());
    // Sounds 0 and 1 came first and the loop took 2 to 1000, so the next success is 1001: the
    // refused plays consumed no numbers.
    EXPECT_EQ(1001, Play("top.wav", 6));
}

TEST_F(SoundMgrTest, CleanUpEvery200MsOfStepTime) {
    const int once = Play("sfx_click.mpc");
    const int looped = m_sound->PlaySound("sfx_click.mpc", "main", true, 1.0f, 0, 0, -1);
    ASSERT_EQ(2u, m_sound->GetGroupCount(1));
    m_sound->Update();  // the first update cleans up at once
    EXPECT_FLOAT_EQ(0.017f, m_engine.updates.at(0));
    EXPECT_EQ(2u, m_sound->GetGroupCount(1));

    // Marked just after a clean-up, so the finished sound stays counted until the next one. The
    // looped sound is not marked and must survive it.
    m_engine.At(m_sound->GetPlayingSounds().at(once)).done = true;
    // 200 ms later, not before: 11 steps of 17 ms leave 13 ms.
    for (int i = 0; i < 11; ++i) m_sound->Update();
    EXPECT_EQ(2u, m_sound->GetGroupCount(1));
    // The twelfth step brings the time since the last clean-up to 204 ms, past the 200 ms mark.
    m_sound->Update();
    EXPECT_EQ(1u, m_sound->GetGroupCount(1));
    EXPECT_EQ(0u, m_sound->GetPlayingSounds().count(once));
    EXPECT_EQ(1u, m_sound->GetPlayingSounds().count(looped));
    EXPECT_EQ(13u, m_engine.updates.size());
}

TEST_F(SoundMgrTest, MusicFadesOutTheTracksPlaying) {
    // The return value is the track's length in whole milliseconds: the 1.2345 s set below come
    // back as 1234, without the fraction.
    EXPECT_EQ(2500u, m_sound->PlayMusic("m_froggy.mpc", "main", 1, 0, 1));
    m_engine.duration = 1.2345f;
    EXPECT_EQ(1234u, m_sound->PlayMusic("m_lose.ogg", "main", 0, 0, 0));
    EXPECT_EQ(1234u, m_sound->PlayMusic("M_FROGGY.mpc", "main", 1, 400, 1));
    EXPECT_EQ(2u, m_engine.loads.size());
    EXPECT_EQ(game::kDecoderOgg, m_engine.loads[1].decoder);

    ASSERT_EQ(3u, m_engine.emitters.size());
    // Neither earlier track has been marked done, so the third call stops both with its own 400
    // ms, the same time over which the new track fades in.
    EXPECT_FLOAT_EQ(0.4f, m_engine.emitters[0].stopFade);
    EXPECT_FLOAT_EQ(0.4f, m_engine.emitters[1].stopFade);
    const RecordingEngine::Emitter& track = m_engine.emitters[2];
    // -1 means that no stop was requested for this emitter.
    EXPECT_EQ(-1.0f, track.stopFade);
    EXPECT_TRUE(track.loop);
    EXPECT_FLOAT_EQ(0.4f, track.fadeIn);
    EXPECT_EQ(0.0f, track.position);
    EXPECT_EQ(0, track.group);
    // Music plays in group 0 but is not counted there; it is kept in the music list, where faded
    // tracks stay until a clean-up finds them done.
    EXPECT_EQ(0u, m_sound->GetGroupCount(0));
    EXPECT_EQ(3u, m_sound->GetMusicList().size());

    m_engine.emitters[0].done = true;
    m_engine.emitters[1].done = true;
    m_sound->Update();
    ASSERT_EQ(1u, m_sound->GetMusicList().size());
    EXPECT_EQ(kesto::String("M_FROGGY.mpc"), m_sound->GetMusicList().front().name);

    m_sound->StopMusic(600);
    EXPECT_FLOAT_EQ(0.6f, m_engine.emitters[2].stopFade);
    // A missing track returns 0 and leaves the music alone. Had the old tracks been stopped before
    // the file was found, this call's fade of 0 would have replaced the 0.6.
    EXPECT_EQ(0u, m_sound->PlayMusic("m_missing.mpc", "main", 1, 0, 1));
    EXPECT_FLOAT_EQ(0.6f, m_engine.emitters[2].stopFade);
}

TEST_F(SoundMgrTest, StoppingSoundsStopsOnlyThoseStillPlayingAndLeavesTheMusic) {
    ASSERT_EQ(0, Play("sfx_click.mpc"));
    ASSERT_EQ(1, Play("top.wav"));
    m_sound->PlayMusic("m_froggy.mpc", "main", 1, 0, 0);
    m_engine.emitters[1].done = true;
    m_sound->StopSounds(0.0f);
    EXPECT_EQ(0.0f, m_engine.emitters[0].stopFade);
    EXPECT_EQ(-1.0f, m_engine.emitters[1].stopFade);  // already done
    EXPECT_EQ(-1.0f, m_engine.emitters[2].stopFade);  // the music plays on
    // A stop does not drop the sound from the manager's list, so a second stop reaches it again
    // and its fade replaces the first.
    m_sound->StopSounds(0.6f);
    EXPECT_FLOAT_EQ(0.6f, m_engine.emitters[0].stopFade);
}

TEST_F(SoundMgrTest, StoppingOneSoundLeavesTheOthers) {
    ASSERT_EQ(0, Play("sfx_click.mpc"));
    ASSERT_EQ(1, Play("top.wav"));
    m_sound->StopSound(1, 0.0f);
    EXPECT_EQ(-1.0f, m_engine.emitters[0].stopFade);
    EXPECT_EQ(0.0f, m_engine.emitters[1].stopFade);
    m_engine.emitters[0].done = true;
    m_sound->StopSound(0, 0.5f);  // finished
    m_sound->StopSound(7, 0.5f);  // never played
    m_sound->StopSound(-1, 0.5f);
    EXPECT_EQ(-1.0f, m_engine.emitters[0].stopFade);
}

TEST_F(SoundMgrTest, VolumeIsClampedAndMaskedToTheEffectGroups) {
    // The gain is held within 0 to 2, and the fade is turned from milliseconds into seconds. The
    // mask 268435454 is 2^28 - 2, that is bits 1 to 27, so bit 0, the number of the music group,
    // is left out.
    m_sound->SetSoundVolume(3.0f, 100);
    m_sound->SetSoundVolume(-1.0f, 0);
    m_sound->SetSoundVolume(0.5f, 0);
    EXPECT_EQ((std::vector<std::string>{"GroupGain 268435454 2.000000 0.100000",
                                        "GroupGain 268435454 0.000000 0.000000",
                                        "GroupGain 268435454 0.500000 0.000000"}),
              m_engine.calls);
}

TEST_F(SoundMgrTest, DecoderFollowsTheExtension) {
    const char bytes[] = "x";
    // Letter case is ignored and the text after the last dot decides: a.b/c.mpc is an mpc file,
    // while c.wav.bak is not a wav. Decoder 0 marks a path that must be refused.
    const struct {
        const char* path;
        int decoder;
    } cases[] = {{"sounds/boom.WAV", game::kDecoderWav},
                 {"a.Ogg", game::kDecoderOgg},
                 {"a.b/c.mpc", game::kDecoderMpc},
                 {"c.arn", game::kDecoderArn},
                 {"c.mp3", 0},
                 {"noextension", 0},
                 {"c.wav.bak", 0}};
    for (const auto& entry : cases) {
        m_engine.loads.clear();
        const SoundDataHandle data = m_sound->CreateDataHandle(entry.path, bytes, 1, 1);
        EXPECT_EQ(entry.decoder != 0, data.IsValid()) << entry.path;
        if (entry.decoder != 0) {
            ASSERT_EQ(1u, m_engine.loads.size());
            EXPECT_EQ(entry.decoder, m_engine.loads[0].decoder) << entry.path;
        } else {
            EXPECT_TRUE(m_engine.loads.empty()) << entry.path;
        }
    }
}

TEST_F(SoundMgrTest, WithoutAnEngineNothingPlays) {
    m_sound.reset();
    SoundMgr silent(nullptr);
    // Both files exist in the in-memory group, so it is the null engine alone that turns the calls
    // into -1 and 0.
    EXPECT_EQ(-1, silent.PlaySound("sfx_click.mpc", "main", false, 1.0f, 0, 0, -1));
    EXPECT_EQ(0u, silent.PlayMusic("m_froggy.mpc", "main", 1, 0, 1));
    EXPECT_EQ(0u, silent.GetGroupCount(1));
}

}  // namespace
