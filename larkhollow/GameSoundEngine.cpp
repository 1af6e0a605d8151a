/*
 * Gives the game plain integer ids for sounds and emitters and keeps the engine's own handles
 * behind them in two maps. LoadDataSource fills the first map, and CreateEmitter looks a sound up
 * there and fills the second. Both draw from one counter, so a sound and an emitter never share an
 * id. Calls on an emitter find its handle by id and pass it to the one engine instance. Update
 * steps the engine and then retires emitters that have been stopped long enough, so an id can go
 * stale while the game still holds it.
 */
#include "larkhollow/GameSoundEngine.h"

#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/SoundDescription.h"

namespace aurik {

namespace {

// Asked for at each use, so no pointer to the engine is stored in this class.
Engine& TheEngine() {
    return *Engine::GetInstance();
}

// The player's-music bridge has nothing to do here; the engine ignores what it returns.
void* IdleHook(void*) {
    return nullptr;
}

}  // namespace

bool GameSoundEngine::Initialize() {
    return TheEngine().Initialize();
}

void GameSoundEngine::Shutdown() {
    // A fade of zero, because the handles are dropped right after and nothing here could follow a
    // fade.
    for (const auto& [id, entry] : m_emitters) TheEngine().Stop(entry.handle, 0.0f);
    m_emitters.clear();
    // m_nextId is not reset: an id given out before the shutdown finds nothing afterwards, instead
    // of naming a newer sound.
    m_data.clear();
}

void GameSoundEngine::InstallIdleMusicPlayerHooks() {
    Engine& engine = TheEngine();
    engine.SetMusicPlayerStateHook(&IdleHook);
    engine.SetMusicPlayerItemHook(&IdleHook);
    engine.SetMusicPlayerLibraryHook(&IdleHook);
}

void GameSoundEngine::SetUserMusicGroupMask(int groupMask) {
    TheEngine().SetUserMusicGroupMask(groupMask);
}

bool GameSoundEngine::ReadSoundDescription(const std::string& file) {
    // Read to check it and released at once: nothing of it is kept.
    return aurik::ReadSoundDescription(file.c_str()) != nullptr;
}

game::SoundDataHandle GameSoundEngine::LoadDataSource(int sourceKind, const game::SoundMemoryBlock& block,
                                                      int decoderKind, int loadingMode) {
    MemorySource source;
    source.address = block.address;
    source.size = block.size;
    source.copy = block.copy;
    source.owned = block.owned;
    DataHandle data = TheEngine().LoadDataSource(sourceKind, &source, decoderKind, nullptr, loadingMode);
    // A failed load stores nothing and uses up no id; the caller gets a default handle.
    if (!data.IsValid()) return {};
    const std::int64_t id = m_nextId++;
    // Data entries leave this map only in Shutdown. Update retires emitters, not the data they
    // were made from.
    m_data.emplace(id, std::move(data));
    return {id};
}

float GameSoundEngine::GetDuration(game::SoundDataHandle data) {
    const auto it = m_data.find(data.id);
    return it == m_data.end() ? 0.0f : TheEngine().GetDuration(it->second);
}

game::SoundEmitterHandle GameSoundEngine::CreateEmitter(game::SoundDataHandle data,
                                                        std::uint32_t voiceParameter) {
    const auto it = m_data.find(data.id);
    // An emitter needs data loaded through this object; an unknown data id gives a default handle.
    if (it == m_data.end()) return {};
    EmitterHandle emitter = TheEngine().CreateEmitter(it->second, voiceParameter, 0);
    if (!emitter.IsValid()) return {};
    const std::int64_t id = m_nextId++;
    // Starts as not played, so Update does not retire an emitter that is made now and started much
    // later.
    m_emitters.emplace(id, EmitterEntry{std::move(emitter), false});
    return {id};
}

EmitterHandle GameSoundEngine::FindEmitter(game::SoundEmitterHandle emitter) const {
    const auto it = m_emitters.find(emitter.id);
    return it == m_emitters.end() ? EmitterHandle() : it->second.handle;
}

void GameSoundEngine::SetGroup(game::SoundEmitterHandle emitter, int group) {
    TheEngine().SetGroup(FindEmitter(emitter), group);
}

int GameSoundEngine::GetGroup(game::SoundEmitterHandle emitter) {
    return TheEngine().GetGroup(FindEmitter(emitter));
}

bool GameSoundEngine::Play(game::SoundEmitterHandle emitter, bool loop, float fadeInSeconds) {
    const auto it = m_emitters.find(emitter.id);
    if (it == m_emitters.end()) return false;
    // Set before the engine answers, so an emitter whose Play fails can still be retired once the
    // engine reports it stopped.
    it->second.played = true;
    return TheEngine().Play(it->second.handle, loop, fadeInSeconds);
}

void GameSoundEngine::Stop(game::SoundEmitterHandle emitter, float fadeOutSeconds) {
    TheEngine().Stop(FindEmitter(emitter), fadeOutSeconds);
}

void GameSoundEngine::SetPlayPosition(game::SoundEmitterHandle emitter, float seconds) {
    TheEngine().SetPlayPosition(FindEmitter(emitter), seconds);
}

void GameSoundEngine::SetGain(game::SoundEmitterHandle emitter, float gain, float fadeSeconds) {
    TheEngine().SetGain(FindEmitter(emitter), gain, fadeSeconds);
}

void GameSoundEngine::SetEmitterParam(game::SoundEmitterHandle emitter, int flag, int value) {
    TheEngine().SetEmitterParam(FindEmitter(emitter), flag, value);
}

bool GameSoundEngine::IsDone(game::SoundEmitterHandle emitter) {
    return TheEngine().IsDone(FindEmitter(emitter));
}

void GameSoundEngine::SetGroupGain(std::uint32_t groupMask, float gain, float fadeSeconds) {
    TheEngine().SetGroupGain(groupMask, gain, fadeSeconds);
}

void GameSoundEngine::PauseGroup(std::uint32_t groupMask, float fadeSeconds) {
    TheEngine().PauseGroup(groupMask, fadeSeconds);
}

void GameSoundEngine::ResumeGroup(std::uint32_t groupMask, float fadeSeconds) {
    TheEngine().ResumeGroup(groupMask, fadeSeconds);
}

void GameSoundEngine::SetMasterGain(float gain, float fadeSeconds) {
    TheEngine().SetMasterGain(gain, fadeSeconds);
}

void GameSoundEngine::Update(float seconds) {
    Engine& engine = TheEngine();
    // The engine moves first, so the states read below are those after this step.
    engine.Update(seconds);
    for (auto it = m_emitters.begin(); it != m_emitters.end();) {
        EmitterEntry& entry = it->second;
        // With steps of 0.25 s, an emitter seen stopped in four updates running counts 0.25, 0.5,
        // 0.75, 1.0 and is erased in the fourth.
        if (entry.played && engine.GetState(entry.handle) == EmitterState::Stopped) {
            entry.stoppedSeconds += seconds;
        } else {
            // Any other state starts the count again, so a sound replayed within the grace keeps
            // its entry and its id.
            entry.stoppedSeconds = 0.0f;
        }
        if (entry.stoppedSeconds >= kRetireSeconds) {
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns;
            // that is why the for header has no increment.
            it = m_emitters.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace aurik
