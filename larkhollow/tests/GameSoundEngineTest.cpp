// The game's sound manager playing through the audio engine itself: a
// generated WAVE file is found, decoded, mixed into the output and let go.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/input/SoundMgr.h"
#include "larkhollow/GameSoundEngine.h"
#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

// Plays sounds through the real audio engine with a hand-driven output device and files held in
// memory, so neither sound hardware nor a disk is involved. The fixture puts the device, the files
// and the frame time in place before it starts the sound manager on top of the engine adapter. The
// tests then move two things by hand: Pull takes mixed samples out of the engine, and Update
// advances the manager's own bookkeeping. Peak gives the largest absolute sample, 0 for silence or
// an empty buffer.
float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

class GameSoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The device is set while no engine exists, so the engine created next starts with it and
        // not with one left from an earlier test.
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(&m_device);
        kesto::stream::StreamManager::ResetForTests();
        kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                               m_files);
        // Each Update stands for 17 ms, which the update counts in the tests rely on.
        m_app.SetFrameTime(17);
        kesto::System::SetApplicationInfo("", &m_app, "");
        // A tenth of a second of a loud square wave at the output's rate.
        std::vector<float> square(4410);
        // The sign flips every 50 samples: 0 to 49 are -0.5, 50 to 99 are 0.5. One period is 100
        // samples, or 441 Hz.
        for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? 0.5f : -0.5f;
        m_files->files["sounds/beep.wav"] = aurik_test::MakeWav(1, 1, 44100, 16, aurik_test::Pcm16(square));
        // A RIFF header with the WAVE tag but no format or data chunk, so there is nothing to
        // decode.
        const std::vector<std::uint8_t> broken = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        m_files->files["sounds/broken.wav"] = broken;
        const std::string description = "<sounds><sound name=\"beep\"/></sounds>";
        m_files->files["lh_aurik_sdd.xml"] =
            std::vector<std::uint8_t>(description.begin(), description.end());
        m_sound = std::make_unique<game::SoundMgr>(&m_engine);
        m_sound->Init();
    }
    void TearDown() override {
        // The manager goes first because it holds a pointer to the adapter, and the engine goes
        // before its device is taken away.
        m_sound.reset();
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(nullptr);
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::ResetForTests();
    }

    aurik_test::ManualDevice m_device;
    std::shared_ptr<kestotest::MemoryFiles> m_files = std::make_shared<kestotest::MemoryFiles>();
    kesto::NullApplication m_app;
    aurik::GameSoundEngine m_engine;
    std::unique_ptr<game::SoundMgr> m_sound;
};

TEST_F(GameSoundEngineTest, AGeneratedWaveFilePlaysThroughTheEngineAndIsLetGo) {
    ASSERT_TRUE(aurik::Engine::GetInstance()->HasInternalEngine());
    EXPECT_TRUE(m_engine.ReadSoundDescription("lh_aurik_sdd.xml"));
    EXPECT_EQ(Peak(m_device.Pull(441)), 0.0f);

    // The stored file is sounds/beep.wav, so the lookup has to add the folder and ignore case.
    const int id = m_sound->PlaySound("Beep.WAV", kesto::stream::StreamManager::GetMainGroup());
    ASSERT_GE(id, 0);
    EXPECT_EQ(m_engine.GetEmitterCount(), 1u);
    const game::SoundEmitterHandle emitter = m_sound->GetPlayingSounds().at(id);
    EXPECT_FALSE(m_engine.IsDone(emitter));
    m_sound->Update();
    // Takes half of the 4410 samples. The wave's level is 0.5, so 0.2 leaves room for some loss in
    // the mix.
    EXPECT_GT(Peak(m_device.Pull(2205)), 0.2f);

    // The rest of the sound, then silence: the manager's clean-up sees it
    // done and frees its group's place.
    m_device.Pull(4410);
    // Twenty updates are 340 ms, enough for the manager to drop the sound but too short for the
    // adapter to release its emitter.
    for (int i = 0; i < 20; ++i) m_sound->Update();
    EXPECT_EQ(Peak(m_device.Pull(441)), 0.0f);
    EXPECT_TRUE(m_engine.IsDone(emitter));
    EXPECT_TRUE(m_sound->GetPlayingSounds().empty());
    EXPECT_EQ(m_sound->GetGroupCount(1), 0u);
    // A second later the adapter lets the finished emitter go.
    EXPECT_EQ(m_engine.GetEmitterCount(), 1u);
    // Sixty updates of 17 ms are 1020 ms, just over the second.
    for (int i = 0; i < 60; ++i) m_sound->Update();
    EXPECT_EQ(m_engine.GetEmitterCount(), 0u);
    // A handle whose emitter has gone still counts as done, so a late query gets a usable answer.
    EXPECT_TRUE(m_engine.IsDone(emitter));
}

TEST_F(GameSoundEngineTest, TheMasterGainReachesTheEngine) {
    m_engine.SetMasterGain(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(aurik::Engine::GetInstance()->GetMasterGain(), 0.5f);
}

TEST_F(GameSoundEngineTest, FilesTheEngineCannotUseGiveNoSound) {
    // A failed start returns -1, while real ids start at 0.
    EXPECT_EQ(m_sound->PlaySound("broken.wav", kesto::stream::StreamManager::GetMainGroup()), -1);
    EXPECT_EQ(m_sound->PlaySound("missing.wav", kesto::stream::StreamManager::GetMainGroup()), -1);
    EXPECT_FALSE(m_engine.ReadSoundDescription("missing.xml"));
    EXPECT_EQ(m_engine.GetEmitterCount(), 0u);
    // No emitter was ever made for this handle: playing it is refused, and it counts as done.
    EXPECT_FALSE(m_engine.Play(game::SoundEmitterHandle{42}, false, 0.0f));
    EXPECT_TRUE(m_engine.IsDone(game::SoundEmitterHandle{42}));
}

}  // namespace
