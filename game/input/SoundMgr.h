#pragma once
// SoundMgr: how the game plays sound effects and music. It loads each file
// once into engine data and keeps it by name, counts the sounds playing in
// each channel group and refuses a sound when its group is full, keeps the
// music tracks for fading them out, and cleans up finished playbacks.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "game/input/SoundEngine.h"
#include "game/input/SoundServices.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

namespace game {

class SoundMgr : public Singleton<SoundMgr>, public ISoundServices {
public:
    static constexpr int kGroupCount = 32;
    static constexpr int kMusicGroup = 0;
    static constexpr int kDefaultSoundGroup = 1;
    static constexpr std::uint32_t kMusicMask = 0x1;
    static constexpr std::uint32_t kSoundEffectMask = 0x0FFFFFFE;
    static constexpr std::uint32_t kDefaultGroupLimit = 999;
    static constexpr std::int32_t kCleanUpIntervalMs = 200;

    struct MusicInfo {
        kesto::String name;
        bool loop = false;
        SoundEmitterHandle emitter;
    };

    // Plays through `engine` (not owned); null plays nothing.
    explicit SoundMgr(ISoundEngine* engine = nullptr);
    // Shuts the engine down.
    ~SoundMgr() override;
    SoundMgr(const SoundMgr&) = delete;
    SoundMgr& operator=(const SoundMgr&) = delete;

    // Starts the engine and has it silence the music while the player's own plays.
    void Init();
    // Reads "lh_aurik_sdd.xml" into the engine and releases it; nothing is kept.
    void LoadSoundDescription();
    void LoadSoundDescription(const std::string& file) override;

    // Starts a sound effect and returns its id, or -1 when its channel group
    // (negative: group 1; above 31: refused) is full or the file cannot be
    // loaded.
    int PlaySound(const kesto::String& name, const kesto::String& fileGroup, bool loop = false,
                  float gain = 1.0f, std::uint32_t fadeInMs = 0, std::uint32_t voiceParameter = 0,
                  int channelGroup = -1);
    // Starts a music track in group 0 and returns its length in ms, or 0 when
    // it cannot be loaded. `stopCurrent` 1 fades the tracks already playing
    // out over the same time.
    std::uint32_t PlayMusic(const kesto::String& name, const kesto::String& fileGroup, int loop,
                            std::uint32_t fadeInMs, int stopCurrent);
    // Stops every music track; they leave the list at the clean-up.
    void StopMusic(std::uint32_t fadeOutMs);
    // Stops every sound effect that is still playing, over `fadeOutSeconds`
    // (0 at once); they leave the list at the clean-up.
    void StopSounds(float fadeOutSeconds);
    // Stops the sound effect `id` (a PlaySound result) when it still plays;
    // an unknown or finished id is ignored.
    void StopSound(int id, float fadeOutSeconds);
    // Pauses the playing emitters of the groups in the mask (the music: 1).
    void PauseGroups(std::uint32_t groupMask, float fadeSeconds);
    // Resumes the paused emitters of the groups in the mask.
    void ResumeGroups(std::uint32_t groupMask, float fadeSeconds);
    // Whether the sound effect `id` (a PlaySound result) still plays; false
    // for -1, an unknown or a finished id.
    bool IsSoundPlaying(int id) const;
    // Sets the effect groups (1 to 27) to the gain clamped to [0, 2].
    void SetSoundVolume(float gain, std::uint32_t fadeMs);
    // Once per update step: drives the engine and, every 200 ms of step time,
    // frees the group counts of finished sounds and drops finished music.
    void Update();

    // Engine data of a file, loaded on first use: "sounds/" (or "music/") and
    // the name with its file part in lower case, else the bare name, in the
    // group of files. Invalid (and not cached) when neither loads.
    SoundDataHandle FindDataHandleBySoundName(const kesto::String& name, const kesto::String& fileGroup);
    SoundDataHandle FindDataHandleByMusicName(const kesto::String& name, const kesto::String& fileGroup);
    // The sound effect's length in seconds (its data loaded as by
    // PlaySound); 0 when the file does not load.
    float GetSoundLength(const kesto::String& name, const kesto::String& fileGroup);
    // Engine data from a file held in memory, decoded by the path's
    // extension (wav, ogg, mpc, arn); invalid for any other.
    SoundDataHandle CreateDataHandle(const std::string& path, const void* block, std::uint32_t size,
                                     int loadingMode);

    // The sounds not yet cleaned up, by id; read to stop them.
    std::map<int, SoundEmitterHandle>& GetPlayingSounds() { return m_playingSounds; }
    const std::list<MusicInfo>& GetMusicList() const { return m_musicList; }
    std::uint32_t GetGroupCount(int group) const;

private:
    using DataCache = std::unordered_map<kesto::String, SoundDataHandle>;

    SoundDataHandle FindDataHandle(DataCache& cache, const char* folder, const kesto::String& name,
                                   const kesto::String& fileGroup);

    std::unique_ptr<NullSoundEngine> m_nullEngine;
    ISoundEngine* m_engine;
    DataCache m_soundData;
    DataCache m_musicData;
    std::list<MusicInfo> m_musicList;
    int m_nextSoundId = 0;
    std::map<int, SoundEmitterHandle> m_playingSounds;
    std::array<std::uint32_t, kGroupCount> m_groupLimits;
    std::array<std::uint32_t, kGroupCount> m_groupCounts{};
    std::int32_t m_cleanUpCountdownMs = 0;
};

}  // namespace game
