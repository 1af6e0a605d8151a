/*
 * Keeps what a test wants to check in plain vectors and makes no sound. Each load and each emitter
 * is appended to its vector, and the handle returned is its index there, so a test can go from a
 * handle to the record and back. Settings of a single emitter overwrite fields of its record,
 * while engine-wide calls become text lines in `calls`; step times go to `updates` alone.
 */
#pragma once
// A stand-in of the audio engine for the tests of what plays sound: it
// records what is asked of it (the calls in order, the data loaded, each
// emitter's settings); emitters play until a test marks them done.

#include <cstdint>
#include <string>
#include <vector>

#include "game/input/SoundEngine.h"

namespace game_test {

// Records what the manager asks of the engine; emitters finish when told.
class RecordingEngine : public game::ISoundEngine {
public:
    // `bytes` is a copy of the block, so it stays readable after the caller frees its memory.
    // `copy` and `owned` are recorded and not acted upon.
    struct Load {
        int sourceKind;
        std::string bytes;
        bool copy;
        bool owned;
        int decoder;
        int mode;
    };
    // The -1 defaults let a test tell a setting that was never made from one made with 0: a
    // `stopFade` of 0 is a stop at once, -1 no stop so far.
    struct Emitter {
        std::int64_t data = -1;
        std::uint32_t voice = 0;
        int group = 0;
        bool loop = false;
        float fadeIn = -1;
        float gain = -1;
        float gainFade = -1;
        int param = 0;
        float position = -1;
        float stopFade = -1;
        bool done = false;
    };

    bool Initialize() override {
        calls.push_back("Initialize");
        return true;
    }
    void Shutdown() override { calls.push_back("Shutdown"); }
    void InstallIdleMusicPlayerHooks() override { calls.push_back("Hooks"); }
    void SetUserMusicGroupMask(int mask) override {
        calls.push_back("UserMusicMask " + std::to_string(mask));
    }
    bool ReadSoundDescription(const std::string& file) override {
        calls.push_back("Description " + file);
        return true;
    }
    game::SoundDataHandle LoadDataSource(int sourceKind, const game::SoundMemoryBlock& block, int decoder,
                                         int mode) override {
        // Nothing is merged here: loading the same file twice gives two records, so the size of
        // `loads` shows whether the caller reused its data.
        loads.push_back({sourceKind, std::string(static_cast<const char*>(block.address), block.size),
                         block.copy, block.owned, decoder, mode});
        return game::SoundDataHandle{static_cast<std::int64_t>(loads.size() - 1)};
    }
    float GetDuration(game::SoundDataHandle data) override { return data.IsValid() ? duration : 0.0f; }
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle data, std::uint32_t voice) override {
        Emitter emitter;
        emitter.data = data.id;
        emitter.voice = voice;
        emitters.push_back(emitter);
        return game::SoundEmitterHandle{static_cast<std::int64_t>(emitters.size() - 1)};
    }
    void SetGroup(game::SoundEmitterHandle e, int group) override {
        // Groups 0 to 31 are kept; 32 or -1 becomes 0, and GetGroup then reports that 0.
        At(e).group = group >= 0 && group < 32 ? group : 0;
    }
    int GetGroup(game::SoundEmitterHandle e) override { return At(e).group; }
    bool Play(game::SoundEmitterHandle e, bool loop, float fadeIn) override {
        At(e).loop = loop;
        At(e).fadeIn = fadeIn;
        return true;
    }
    // Stopping leaves `done` alone, so the emitter still counts as playing until the test sets it.
    void Stop(game::SoundEmitterHandle e, float fade) override { At(e).stopFade = fade; }
    void SetPlayPosition(game::SoundEmitterHandle e, float seconds) override { At(e).position = seconds; }
    void SetGain(game::SoundEmitterHandle e, float gain, float fade) override {
        At(e).gain = gain;
        At(e).gainFade = fade;
    }
    void SetEmitterParam(game::SoundEmitterHandle e, int flag, int value) override {
        // Values for other flags are dropped without a record.
        if (flag == 0) At(e).param = value;
    }
    bool IsDone(game::SoundEmitterHandle e) override { return At(e).done; }
    void SetGroupGain(std::uint32_t mask, float gain, float fade) override {
        // std::to_string writes floats with six decimals, so the effect mask at half gain without
        // a fade reads "GroupGain 268435454 0.500000 0.000000"; expected strings must match that
        // form.
        calls.push_back("GroupGain " + std::to_string(mask) + " " + std::to_string(gain) + " " +
                        std::to_string(fade));
    }
    void PauseGroup(std::uint32_t mask, float fade) override {
        calls.push_back("PauseGroup " + std::to_string(mask) + " " + std::to_string(fade));
    }
    void ResumeGroup(std::uint32_t mask, float fade) override {
        calls.push_back("ResumeGroup " + std::to_string(mask) + " " + std::to_string(fade));
    }
    void SetMasterGain(float gain, float fade) override {
        calls.push_back("MasterGain " + std::to_string(gain) + " " + std::to_string(fade));
    }
    void Update(float seconds) override { updates.push_back(seconds); }

    // A handle that names no emitter throws std::out_of_range, a negative id included, as it
    // converts to a huge index. The reference may dangle after the next CreateEmitter, which can
    // move the vector's storage.
    Emitter& At(game::SoundEmitterHandle e) { return emitters.at(static_cast<std::size_t>(e.id)); }

    std::vector<std::string> calls;
    std::vector<Load> loads;
    std::vector<Emitter> emitters;
    std::vector<float> updates;
    // The length reported for every valid handle, whatever was loaded; a test may change it.
    float duration = 2.5f;
};

}  // namespace game_test
