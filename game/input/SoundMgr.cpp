/*
 * Plays sound effects and music by name through an ISoundEngine and keeps track of what is
 * playing. PlaySound and PlayMusic both get their data from FindDataHandle, which answers from a
 * cache or reads the file through the stream manager and passes it to CreateDataHandle to be
 * decoded. Effects are held by id and counted per group against a limit, while music sits in a
 * list of its own. Stopping either one only tells the engine; entries and counts go later, in the
 * periodic clean-up, so Update has to be called regularly or full groups stay full.
 */
#include "game/input/SoundMgr.h"

#include <algorithm>
#include <cctype>

#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// The update step the game set before this step.
const kesto::TimeStep* CurrentStep() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? &application->GetFrameTime() : nullptr;
}

}  // namespace

// The choice of m_engine reads m_nullEngine, so m_nullEngine must stay declared first. An engine
// passed in must outlive this object, because the destructor calls Shutdown on it.
SoundMgr::SoundMgr(ISoundEngine* engine)
    : m_nullEngine(engine == nullptr ? std::make_unique<NullSoundEngine>() : nullptr),
      m_engine(engine != nullptr ? engine : m_nullEngine.get()),
      m_soundData(11),
      m_musicData(11) {
    m_groupLimits.fill(kDefaultGroupLimit);
}

SoundMgr::~SoundMgr() {
    m_engine->Shutdown();
}

void SoundMgr::Init() {
    m_engine->Initialize();
    m_engine->InstallIdleMusicPlayerHooks();
    m_engine->SetUserMusicGroupMask(static_cast<int>(kMusicMask));
}

void SoundMgr::LoadSoundDescription() {
    LoadSoundDescription("lh_aurik_sdd.xml");
}

void SoundMgr::LoadSoundDescription(const std::string& file) {
    m_engine->ReadSoundDescription(file);
}

int SoundMgr::PlaySound(const kesto::String& name, const kesto::String& fileGroup, bool loop, float gain,
                        std::uint32_t fadeInMs, std::uint32_t voiceParameter, int channelGroup) {
    const int group = channelGroup < 0 ? kDefaultSoundGroup : channelGroup;
    // A group the engine does not have is refused rather than indexed.
    if (group >= kGroupCount) return -1;
    const auto index = static_cast<std::size_t>(group);
    // Tested before the data is looked up, so a full group costs no file read. A finished sound
    // keeps its place until the clean-up in Update.
    if (m_groupCounts[index] >= m_groupLimits[index]) return -1;
    const SoundDataHandle data = FindDataHandleBySoundName(name, fileGroup);
    if (!data.IsValid()) return -1;

    const SoundEmitterHandle emitter = m_engine->CreateEmitter(data, voiceParameter);
    m_engine->SetGroup(emitter, group);
    m_engine->Play(emitter, loop, static_cast<float>(fadeInMs) * 0.001f);
    // A gain of 12 is played as 10 and a negative one as 0.
    m_engine->SetGain(emitter, std::clamp(gain, 0.0f, 10.0f), 0.0f);
    m_engine->SetEmitterParam(emitter, 0, -1);

    ++m_groupCounts[index];
    // Ids count upwards and are not handed out again after a sound ends, so an old id finds
    // nothing in StopSound or IsSoundPlaying.
    const int id = m_nextSoundId++;
    m_playingSounds[id] = emitter;
    return id;
}

// Returns the track's length in milliseconds, so 2.5 seconds gives 2500, or 0 when no data could
// be loaded.
std::uint32_t SoundMgr::PlayMusic(const kesto::String& name, const kesto::String& fileGroup, int loop,
                                  std::uint32_t fadeInMs, int stopCurrent) {
    const SoundDataHandle data = FindDataHandleByMusicName(name, fileGroup);
    if (!data.IsValid()) return 0;
    const SoundEmitterHandle emitter = m_engine->CreateEmitter(data, 0);
    m_engine->Play(emitter, loop != 0, static_cast<float>(fadeInMs) * 0.001f);
    m_engine->SetPlayPosition(emitter, 0.0f);
    m_engine->SetGroup(emitter, kMusicGroup);
    // The new track is not in the list yet, so it keeps playing.
    if (stopCurrent == 1) StopMusic(fadeInMs);
    m_musicList.push_back(MusicInfo{name, loop != 0, emitter});
    return static_cast<std::uint32_t>(m_engine->GetDuration(data) * 1000.0f);
}

// The first call for a name loads and caches its data, so a later PlaySound of it needs no file
// read. The result is in seconds, unlike that of PlayMusic.
float SoundMgr::GetSoundLength(const kesto::String& name, const kesto::String& fileGroup) {
    const SoundDataHandle data = FindDataHandleBySoundName(name, fileGroup);
    return data.IsValid() ? m_engine->GetDuration(data) : 0.0f;
}

void SoundMgr::StopMusic(std::uint32_t fadeOutMs) {
    for (const MusicInfo& music : m_musicList)
        m_engine->Stop(music.emitter, static_cast<float>(fadeOutMs) * 0.001f);
}

// The entries stay in the map while they fade out, and their groups' counts with them.
void SoundMgr::StopSounds(float fadeOutSeconds) {
    for (const auto& entry : m_playingSounds) {
        if (!m_engine->IsDone(entry.second)) m_engine->Stop(entry.second, fadeOutSeconds);
    }
}

void SoundMgr::StopSound(int id, float fadeOutSeconds) {
    const auto it = m_playingSounds.find(id);
    if (it != m_playingSounds.end() && !m_engine->IsDone(it->second))
        m_engine->Stop(it->second, fadeOutSeconds);
}

void SoundMgr::PauseGroups(std::uint32_t groupMask, float fadeSeconds) {
    m_engine->PauseGroup(groupMask, fadeSeconds);
}

void SoundMgr::ResumeGroups(std::uint32_t groupMask, float fadeSeconds) {
    m_engine->ResumeGroup(groupMask, fadeSeconds);
}

bool SoundMgr::IsSoundPlaying(int id) const {
    const auto it = m_playingSounds.find(id);
    return it != m_playingSounds.end() && !m_engine->IsDone(it->second);
}

void SoundMgr::SetSoundVolume(float gain, std::uint32_t fadeMs) {
    m_engine->SetGroupGain(kSoundEffectMask, std::clamp(gain, 0.0f, 2.0f),
                           static_cast<float>(fadeMs) * 0.001f);
}

void SoundMgr::Update() {
    const kesto::TimeStep* step = CurrentStep();
    m_engine->Update(step != nullptr ? step->seconds : 0.0f);
    // Without an application the step counts as zero and the countdown stands still.
    m_cleanUpCountdownMs -= step != nullptr ? static_cast<std::int32_t>(step->millis) : 0;
    if (m_cleanUpCountdownMs > 0) return;
    // Restarts from the full interval: with 5 ms left, a 16 ms step reaches -11, the clean-up runs
    // and the 11 ms overshoot is dropped.
    m_cleanUpCountdownMs = kCleanUpIntervalMs;

    for (auto it = m_playingSounds.begin(); it != m_playingSounds.end();) {
        if (!m_engine->IsDone(it->second)) {
            ++it;
            continue;
        }
        // The group comes from the engine, not from the map, so it must be read while the entry
        // still holds the emitter.
        const int group = m_engine->GetGroup(it->second);
        if (group >= 0 && group < kGroupCount && m_groupCounts[static_cast<std::size_t>(group)] > 0) {
            --m_groupCounts[static_cast<std::size_t>(group)];
        }
        it = m_playingSounds.erase(it);
    }
    m_musicList.remove_if([this](const MusicInfo& music) { return m_engine->IsDone(music.emitter); });
}

std::uint32_t SoundMgr::GetGroupCount(int group) const {
    return group >= 0 && group < kGroupCount ? m_groupCounts[static_cast<std::size_t>(group)] : 0;
}

SoundDataHandle SoundMgr::FindDataHandleBySoundName(const kesto::String& name,
                                                    const kesto::String& fileGroup) {
    return FindDataHandle(m_soundData, "sounds/", name, fileGroup);
}

SoundDataHandle SoundMgr::FindDataHandleByMusicName(const kesto::String& name,
                                                    const kesto::String& fileGroup) {
    return FindDataHandle(m_musicData, "music/", name, fileGroup);
}

// The cache is keyed by name alone, so fileGroup has no effect once a name has been loaded.
SoundDataHandle SoundMgr::FindDataHandle(DataCache& cache, const char* folder, const kesto::String& name,
                                         const kesto::String& fileGroup) {
    const auto cached = cache.find(name);
    if (cached != cache.end()) return cached->second;

    // File names are stored in lower case.
    std::string path = std::string(folder) + name.c_str();
    // Lowers only what follows the last slash: "sounds/" with "UI/Click.WAV" becomes
    // "sounds/UI/click.wav". The folder argument ends in a slash, so one is always found.
    for (std::size_t i = path.rfind('/'); i < path.size(); ++i) {
        path[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    }

    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    kesto::stream::IStream* stream = streams.Open(fileGroup, kesto::String(path));
    // The second try uses the name as given, without folder or lowering.
    if (stream == nullptr) stream = streams.Open(fileGroup, name);
    if (stream == nullptr) return {};

    stream->Start();
    const std::uint32_t size = stream->Size();
    const std::uint8_t* block = stream->Map(size, false);
    const SoundDataHandle data =
        block != nullptr ? CreateDataHandle(path, block, size, 1) : SoundDataHandle{};
    // Only a block that was mapped is unmapped, but the stream is finished and closed in both
    // cases.
    if (block != nullptr) stream->Unmap();
    stream->Finish();
    streams.Close(fileGroup, stream);
    // Failures are not cached, so the next request tries the file again.
    if (data.IsValid()) cache[name] = data;
    return data;
}

// Picks the decoder from the text after the last dot, so "theme.OGG" is read as Ogg. A path with
// no dot or an unknown extension gives an invalid handle without asking the engine.
SoundDataHandle SoundMgr::CreateDataHandle(const std::string& path, const void* block, std::uint32_t size,
                                           int loadingMode) {
    const std::size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    // Capitals to lower case, as the file names are written.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    int decoder = 0;
    if (extension == "wav") {
        decoder = kDecoderWav;
    } else if (extension == "ogg") {
        decoder = kDecoderOgg;
    } else if (extension == "mpc") {
        decoder = kDecoderMpc;
    } else if (extension == "arn") {
        decoder = kDecoderArn;
    } else {
        return {};
    }
    SoundMemoryBlock memory;
    memory.address = block;
    memory.size = size;
    // The engine must take its own copy, since FindDataHandle unmaps the block as soon as this
    // returns.
    memory.copy = true;
    memory.owned = false;
    return m_engine->LoadDataSource(0, memory, decoder, loadingMode);
}

}  // namespace game
