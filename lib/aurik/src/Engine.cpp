/*
 * Turns the game's calls into loaded sound data, emitters and gain fades, and passes the result to
 * the mixer that an output device pulls from. Setters change targets and states under m_mutex,
 * Update moves the fades by game time, and PushLocked multiplies the gains into the control of an
 * emitter's voice. Where both locks are needed, m_mutex is taken first and the mixer's lock inside
 * it; the reverse order could deadlock. Initialize must succeed before data loads or emitters can
 * be made. Handles carry the serial of their engine, so those of a destroyed engine find nothing
 * in the next one.
 */
#include "lib/aurik/src/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/Mixer.h"
#include "lib/aurik/src/OutputDevice.h"
#include "lib/aurik/src/PacedOutput.h"
#include "lib/aurik/src/PcmDecoder.h"
#include "lib/aurik/src/Voice.h"
#include "master_libs/Kesto/System.h"

namespace aurik {

namespace {

// Guards the slot that holds the engine, not the engine's own state, which m_mutex covers.
std::mutex g_instanceMutex;
std::atomic<OutputDevice*> g_device{nullptr};
// Incremented before use, so the first engine gets 1 and the default 0 in DataSource and Emitter
// matches no engine.
std::atomic<std::uint64_t> g_serial{0};

std::unique_ptr<Engine>& Slot() {
    // Never destroyed: the engine may be asked for during exit.
    static auto* slot = new std::unique_ptr<Engine>();
    return *slot;
}

constexpr int kNullOutputRate = 48000;
// A frame that took 0.25 s moves the fades by 0.1 s, so a hitch cannot swallow a whole fade in one
// step.
constexpr float kMaxUpdateSeconds = 0.1f;

// Negative and NaN gains are 0.
float NonNegative(float gain) {
    // A comparison with NaN is false, so NaN takes the 0 branch too; std::max would depend on the
    // order of its arguments.
    return gain >= 0.0f ? gain : 0.0f;
}

// The group must be 0 to 31, since a shift by 32 or more is undefined; SetGroup keeps emitters in
// that range. The unsigned 1 makes bit 31 usable.
bool InMask(std::uint32_t mask, int group) {
    return (mask & (1u << group)) != 0;
}

}  // namespace

// The rate is taken from where the gain is now, so a new target in the middle of a fade causes no
// jump. From 0.25 to 1.0 over 0.5 s gives 1.5 per second.
void Fade::Set(float gain, float seconds) {
    target = gain;
    if (seconds > 0.0f && current != gain) {
        rate = std::fabs(gain - current) / seconds;
    } else {
        current = gain;
        rate = 0.0f;
    }
}

// The min and max stop the gain exactly on its target, which Update relies on when it compares
// with 0.0f. At 1.5 per second a step of 0.1 s moves 0.25 to 0.40.
void Fade::Advance(float seconds) {
    const float move = rate * seconds;
    if (current < target)
        current = std::min(target, current + move);
    else if (current > target)
        current = std::max(target, current - move);
}

Engine* Engine::GetInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    std::unique_ptr<Engine>& slot = Slot();
    // The constructor is private, so std::make_unique could not call it.
    if (!slot) slot.reset(new Engine());
    return slot.get();
}

void Engine::DestroyInstance() {
    // Declared outside the inner block so that the engine is destroyed after g_instanceMutex is
    // released; stopping the output does not hold up a GetInstance call.
    std::unique_ptr<Engine> engine;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        engine = std::move(Slot());
    }
}

void Engine::SetOutputDevice(OutputDevice* device) {
    // Read by Initialize alone: an engine that already runs keeps the device it has.
    g_device = device;
}

Engine::Engine() : m_serial(++g_serial), m_pcmBudget(std::make_shared<PcmBudget>(kDecodedBytes)) {}

Engine::~Engine() {
    // The output stops pulling before the mixer goes.
    if (m_device != nullptr) {
        // Members are destroyed in reverse order of declaration, so m_mixer would go before
        // m_nullOutput. Stopping and closing here happens while the mixer given to Open still
        // exists.
        m_device->Stop();
        m_device->Close();
    }
}

bool Engine::Initialize() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_internal is never cleared again, so the internal engine lasts as long as the Engine
    // object.
    if (m_internal) return false;
    m_mixer = std::make_unique<Mixer>();
    OutputDevice* device = g_device;
    if (device != nullptr && device->Open(m_mixer.get())) {
        // An opened device with a rate below 8000 Hz is closed again and m_device stays null,
        // which leads to the null output below.
        if (device->GetSampleRate() >= 8000) {
            m_device = device;
        } else {
            device->Close();
        }
    }
    if (m_device == nullptr) {
        // The device has said why on the terminal: this is for --verbose.
        if (device != nullptr)
            kesto::LogFormat(kesto::LogLevel::kInfo,
                             "aurik: the audio output did not open; mixing without one");
        m_nullOutput = std::make_unique<PacedOutput>(kNullOutputRate, nullptr, nullptr, true);
        m_nullOutput->Open(m_mixer.get());
        m_device = m_nullOutput.get();
    }
    // The rate is known only after Open, and must be set before Start so that the first frames are
    // mixed at the device's rate.
    m_mixer->SetOutputRate(m_device->GetSampleRate());
    m_internal = true;
    m_suspends = 0;
    m_device->Start();
    return true;
}

bool Engine::HasInternalEngine() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_internal;
}

int Engine::GetOutputRate() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_internal ? m_mixer->GetOutputRate() : 0;
}

void Engine::SuspendOutput() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_internal) return;
    // Only the step from 0 to 1 stops the device. After two suspends and one resume the count is 1
    // and the output is still stopped.
    if (m_suspends++ == 0) m_device->Stop();
}

void Engine::ResumeOutput() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The check for 0 keeps an extra resume from driving the count negative, which would make the
    // next suspend miss its stop.
    if (!m_internal || m_suspends == 0) return;
    if (--m_suspends == 0) m_device->Start();
}

int Engine::GetSuspendCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_suspends;
}

void Engine::SetMasterGain(float gain, float fadeSeconds) {
    gain = std::min(NonNegative(gain), 1.0f);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_master.Set(gain, fadeSeconds);
    PushAllLocked();
}

float Engine::GetMasterGain() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_master.target;
}

float Engine::GetCurrentMasterGain() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_master.current;
}

bool Engine::Silenced(int group) const {
    return m_userMusicPlaying && InMask(m_userMusicMask, group);
}

// Picks the target from the asked gain and the silencing. A group asked for 0.8 goes to 0 while it
// is silenced and back to 0.8 when the user's music stops.
void Engine::ApplyGroupTargetLocked(int group, float fadeSeconds) {
    m_groups[group].gain.Set(Silenced(group) ? 0.0f : m_groups[group].asked, fadeSeconds);
}

void Engine::SetGroupGain(std::uint32_t groupMask, float gain, float fadeSeconds) {
    gain = NonNegative(gain);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int g = 0; g < kGroupCount; ++g) {
        if (!InMask(groupMask, g)) continue;
        // Recorded even while the group is silenced; ApplyGroupTargetLocked restores the gain from
        // here later.
        m_groups[g].asked = gain;
        if (!Silenced(g)) m_groups[g].gain.Set(gain, fadeSeconds);
    }
    PushAllLocked();
}

float Engine::GetGroupGain(int group) const {
    if (group < 0 || group >= kGroupCount) return 0.0f;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The gain that was asked for, so a silenced group still reports its setting;
    // GetCurrentGroupGain gives the audible value.
    return m_groups[group].asked;
}

float Engine::GetCurrentGroupGain(int group) const {
    if (group < 0 || group >= kGroupCount) return 0.0f;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groups[group].gain.current;
}

void Engine::PauseGroup(std::uint32_t groupMask, float fadeSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& e : m_emitters) {
        // Emitters already pausing keep their first fade, and stopping ones go on to stop rather
        // than turn into paused ones.
        if (e->state != EmitterState::Playing || !InMask(groupMask, e->group)) continue;
        if (fadeSeconds > 0.0f) {
            e->envelope.Set(0.0f, fadeSeconds);
            // The voice keeps running through the fade; Update makes it Paused once the envelope
            // has reached 0.
            e->state = EmitterState::Pausing;
        } else {
            e->envelope.Set(0.0f, 0.0f);
            e->state = EmitterState::Paused;
        }
    }
    PushAllLocked();
}

void Engine::ResumeGroup(std::uint32_t groupMask, float fadeSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& e : m_emitters) {
        if ((e->state != EmitterState::Paused && e->state != EmitterState::Pausing) ||
            !InMask(groupMask, e->group))
            continue;
        // Starts from the present envelope, so a pause undone halfway rises from there instead of
        // dropping to silence first.
        e->envelope.Set(1.0f, fadeSeconds);
        e->state = EmitterState::Playing;
    }
    PushAllLocked();
}

void Engine::SetUserMusicGroupMask(int groupMask) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_userMusicMask = static_cast<std::uint32_t>(groupMask);
    for (int g = 0; g < kGroupCount; ++g) ApplyGroupTargetLocked(g, kUserMusicFadeSeconds);
    PushAllLocked();
}

void Engine::SetMusicPlayerStateHook(MusicPlayerHook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stateHook = hook;
}

void Engine::SetMusicPlayerItemHook(MusicPlayerHook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_itemHook = hook;
}

void Engine::SetMusicPlayerLibraryHook(MusicPlayerHook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_libraryHook = hook;
}

void Engine::OnUserMusicPlaying(bool playing) {
    MusicPlayerHook hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A repeated notification changes nothing and does not call the hook.
        if (m_userMusicPlaying == playing) return;
        m_userMusicPlaying = playing;
        for (int g = 0; g < kGroupCount; ++g) ApplyGroupTargetLocked(g, kUserMusicFadeSeconds);
        PushAllLocked();
        hook = m_stateHook;
    }
    // Outside the lock: a hook may call the engine.
    if (hook != nullptr) hook(this);
}

void Engine::OnUserMusicItemChanged() {
    MusicPlayerHook hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hook = m_itemHook;
    }
    // The hook was copied under the lock and is called without it, because m_mutex is not
    // recursive and a hook that calls the engine would lock it twice.
    if (hook != nullptr) hook(this);
}

void Engine::OnUserMusicLibraryChanged() {
    MusicPlayerHook hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hook = m_libraryHook;
    }
    if (hook != nullptr) hook(this);
}

bool Engine::IsUserMusicPlaying() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_userMusicPlaying;
}

// The mutex is held for the first check and for the final bookkeeping, but not while the bytes are
// copied and decoded, which can take long.
DataHandle Engine::LoadDataSource(int sourceKind, const void* sourceParams, int decoderKind, const void*,
                                  int) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_internal) {
            m_lastLoadError = "no audio engine (Initialize has not run)";
            return DataHandle();
        }
    }
    std::string error;
    const auto* source = static_cast<const MemorySource*>(sourceParams);
    std::unique_ptr<Decoder> decoder;
    Bytes bytes;
    // The kind is tested first because sourceParams points to a MemorySource only for kind 0; the
    // pointer is not read for another kind.
    if (sourceKind != 0) {
        error = "unsupported source kind " + std::to_string(sourceKind);
    } else if (source == nullptr || source->address == nullptr || source->size == 0) {
        error = "empty memory source";
    } else if (decoderKind < 1 || decoderKind > 4) {
        error = "unknown decoder kind " + std::to_string(decoderKind);
    } else {
        const auto* begin = static_cast<const std::uint8_t*>(source->address);
        bytes = std::make_shared<const std::vector<std::uint8_t>>(begin, begin + source->size);
        decoder = Decoder::Open(static_cast<DecoderKind>(decoderKind), bytes, &error);
    }
    std::shared_ptr<const Pcm> pcm;
    if (decoder) {
        // The byte limit as frames: 2097152 / (4 x 2) is 262144 for stereo, and twice that for
        // mono. Open accepts 1 or 2 channels, so the divisor is not 0.
        const std::int64_t shortFrames = static_cast<std::int64_t>(
            kDecodedSoundBytes / (sizeof(float) * static_cast<std::size_t>(decoder->GetChannels())));
        pcm = Pcm::Decode(*decoder, shortFrames, m_pcmBudget);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!decoder) {
        m_lastLoadError = error;
        std::fprintf(stderr, "aurik: sound refused: %s\n", error.c_str());
        return DataHandle();
    }
    m_lastLoadError.clear();
    auto data = std::make_shared<DataSource>();
    data->engine = m_serial;
    data->kind = decoderKind;
    // A decoded sound's voices never read its encoded bytes.
    if (!pcm) data->bytes = std::move(bytes);
    data->pcm = std::move(pcm);
    data->channels = decoder->GetChannels();
    data->sampleRate = decoder->GetSampleRate();
    data->frames = decoder->GetFrameCount();
    // The id has the engine's serial in the upper 32 bits and a counter shared by data and
    // emitters below: serial 2 and counter 3 give 8589934595. The time stamp is Update time in
    // microseconds.
    return DataHandle(std::move(data), m_serial << 32 | m_nextId++,
                      static_cast<std::uint64_t>(m_clock * 1e6));
}

std::string Engine::GetLastLoadError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLoadError;
}

DataSource* Engine::Find(const DataHandle& handle) const {
    DataSource* data = handle.Get();
    // The serial test turns a handle from a destroyed engine into null, which callers treat like
    // an invalid handle.
    return data != nullptr && data->engine == m_serial ? data : nullptr;
}

Emitter* Engine::Find(const EmitterHandle& handle) const {
    Emitter* emitter = handle.Get();
    return emitter != nullptr && emitter->engine == m_serial ? emitter : nullptr;
}

float Engine::GetDuration(const DataHandle& handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const DataSource* data = Find(handle);
    if (data == nullptr) return 0.0f;
    // Divided as double because a float holds whole frame counts exactly only up to 16777216.
    return static_cast<float>(static_cast<double>(data->frames) / data->sampleRate);
}

EmitterHandle Engine::CreateEmitter(const DataHandle& handle, std::uint32_t voiceParameter, int) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_internal || Find(handle) == nullptr) return EmitterHandle();
    auto emitter = std::make_shared<Emitter>();
    emitter->engine = m_serial;
    // The emitter shares ownership, so the data stays while the emitter needs it, even if the game
    // drops the data handle.
    emitter->data = handle.Share();
    emitter->voiceParameter = voiceParameter;
    return EmitterHandle(std::move(emitter), m_serial << 32 | m_nextId++,
                         static_cast<std::uint64_t>(m_clock * 1e6));
}

void Engine::SetGroup(const EmitterHandle& handle, int group) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Emitter* e = Find(handle);
    if (e == nullptr) return;
    // The group indexes m_groups and is a shift count in InMask, so a value out of range must not
    // be stored.
    e->group = group >= 0 && group < kGroupCount ? group : 0;
    if (e->voice) {
        std::lock_guard<std::mutex> mix(m_mixer->GetLock());
        PushLocked(*e);
    }
}

int Engine::GetGroup(const EmitterHandle& handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Emitter* e = Find(handle);
    return e != nullptr ? e->group : 0;
}

// Needs m_mutex held, the mixer's lock free and the emitter's state already set. Each voice gets a
// decoder of its own, so emitters sharing one sound keep separate positions.
bool Engine::StartVoiceLocked(Emitter& e) {
    std::string error;
    std::unique_ptr<Decoder> decoder =
        e.data->pcm ? std::make_unique<PcmDecoder>(e.data->pcm)
                    : Decoder::Open(static_cast<DecoderKind>(e.data->kind), e.data->bytes, &error);
    if (!decoder) return false;
    e.voice = std::make_shared<Voice>(std::move(decoder));
    // No mixer lock is needed yet, since the mixer does not know the voice until AddLocked.
    if (e.startFrame > 0) e.voice->control.seek = e.startFrame;
    e.startFrame = 0;
    std::lock_guard<std::mutex> mix(m_mixer->GetLock());
    // Pushed before the voice is added, so its first mix already has the right gain, loop and
    // running flags.
    PushLocked(e);
    if (!m_mixer->AddLocked(e.voice)) {
        e.voice.reset();
        return false;
    }
    return true;
}

void Engine::Track(const std::shared_ptr<Emitter>& emitter) {
    // An emitter stopped and played again before the next Update is still listed. A second entry
    // would advance its fades twice per Update.
    if (std::find(m_emitters.begin(), m_emitters.end(), emitter) == m_emitters.end())
        m_emitters.push_back(emitter);
}

bool Engine::Play(const EmitterHandle& handle, bool loop, float fadeInSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Emitter* e = Find(handle);
    if (e == nullptr) return false;
    // Without this a voice that has just ended would still count as playing, and Play would only
    // refade it instead of starting a new one.
    RefreshLocked(*e);
    e->loop = loop;
    if (e->state == EmitterState::Stopped) {
        e->envelope.current = fadeInSeconds > 0.0f ? 0.0f : 1.0f;
        e->envelope.Set(1.0f, fadeInSeconds);
        // Set before StartVoiceLocked because PushLocked derives the running flag from it; undone
        // below when the voice cannot start.
        e->state = EmitterState::Playing;
        if (!StartVoiceLocked(*e)) {
            e->state = EmitterState::Stopped;
            return false;
        }
        Track(handle.Share());
        return true;
    }
    // A live emitter keeps its voice and position: the envelope returns to 1 from where it is,
    // which also cancels a pause or a stop in progress.
    e->envelope.Set(1.0f, fadeInSeconds);
    e->state = EmitterState::Playing;
    std::lock_guard<std::mutex> mix(m_mixer->GetLock());
    PushLocked(*e);
    return true;
}

void Engine::RefreshLocked(Emitter& e) {
    if (!e.voice) return;
    // Taken here, so callers hold m_mutex but must not hold the mixer's lock.
    std::lock_guard<std::mutex> mix(m_mixer->GetLock());
    if (!e.voice->ended) return;
    e.voice.reset();
    e.state = EmitterState::Stopped;
}

void Engine::Stop(const EmitterHandle& handle, float fadeOutSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Emitter* e = Find(handle);
    if (e == nullptr) return;
    RefreshLocked(*e);
    if (e->state == EmitterState::Stopped) return;
    // A paused emitter is not being mixed, so there is nothing to fade and it stops at once.
    if (fadeOutSeconds > 0.0f && e->state != EmitterState::Paused) {
        e->envelope.Set(0.0f, fadeOutSeconds);
        e->state = EmitterState::Stopping;
    } else {
        e->state = EmitterState::Stopped;
    }
    std::lock_guard<std::mutex> mix(m_mixer->GetLock());
    // Must come before the reset: PushLocked does nothing without a voice, and the stop flag would
    // not reach the mixer.
    PushLocked(*e);
    if (e->state == EmitterState::Stopped) e->voice.reset();  // the mixer ramps it down and retires it
}

void Engine::SetPlayPosition(const EmitterHandle& handle, float seconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Emitter* e = Find(handle);
    if (e == nullptr) return;
    const double frame = std::floor(static_cast<double>(NonNegative(seconds)) * e->data->sampleRate);
    // Compared as double before the cast, since casting a value beyond the int64 range is
    // undefined. At 44100 Hz, 1.5 s is frame 66150; infinity or a time past the end gives the
    // frame count.
    const std::int64_t at =
        frame < static_cast<double>(e->data->frames) ? static_cast<std::int64_t>(frame) : e->data->frames;
    if (e->voice) {
        std::lock_guard<std::mutex> mix(m_mixer->GetLock());
        e->voice->control.seek = at;
    } else {
        e->startFrame = at;
    }
}

void Engine::SetGain(const EmitterHandle& handle, float gain, float fadeSeconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Emitter* e = Find(handle);
    if (e == nullptr) return;
    // Update advances only the emitters in m_emitters, so a fade set on a stopped emitter waits
    // until it plays.
    e->gain.Set(NonNegative(gain), fadeSeconds);
    if (e->voice) {
        std::lock_guard<std::mutex> mix(m_mixer->GetLock());
        PushLocked(*e);
    }
}

float Engine::GetGain(const EmitterHandle& handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Emitter* e = Find(handle);
    return e != nullptr ? e->gain.target : 0.0f;
}

void Engine::SetEmitterParam(const EmitterHandle& handle, int flag, int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Emitter* e = Find(handle);
    if (e != nullptr && flag == 0) e->param = value;
}

int Engine::GetEmitterParam(const EmitterHandle& handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Emitter* e = Find(handle);
    return e != nullptr ? e->param : 0;
}

EmitterState Engine::GetState(const EmitterHandle& handle) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Emitter* e = Find(handle);
    if (e == nullptr) return EmitterState::Stopped;
    if (e->voice) {
        // A voice that has played to its end is over before the next Update says so.
        std::lock_guard<std::mutex> mix(m_mixer->GetLock());
        // Only reports the end; the voice and the stored state are left for Update, Play or Stop
        // to clear.
        if (e->voice->ended) return EmitterState::Stopped;
    }
    return e->state;
}

bool Engine::IsDone(const EmitterHandle& handle) const {
    return GetState(handle) == EmitterState::Stopped;
}

bool Engine::IsPlaying(const EmitterHandle& handle) const {
    // A paused emitter is neither playing nor done, so IsPlaying is not the opposite of IsDone.
    const EmitterState state = GetState(handle);
    return state == EmitterState::Playing || state == EmitterState::Pausing ||
           state == EmitterState::Stopping;
}

// Callers hold both m_mutex and the mixer's lock.
void Engine::PushLocked(Emitter& e) {
    if (!e.voice) return;
    VoiceControl& c = e.voice->control;
    // Four factors, so a 0 in one silences the voice: emitter 0.5, envelope 1, group 0.8 and
    // master 0.5 give 0.2.
    c.gain = e.gain.current * e.envelope.current * m_groups[e.group].gain.current * m_master.current;
    // Pausing and Stopping still run so that their fade-out is heard; Paused does not, which holds
    // the position.
    c.running = e.state == EmitterState::Playing || e.state == EmitterState::Pausing ||
                e.state == EmitterState::Stopping;
    c.loop = e.loop;
    c.stop = e.state == EmitterState::Stopped;
}

void Engine::PushAllLocked() {
    // Before Initialize there is no mixer; the gains are kept and reach a voice when it starts.
    if (!m_mixer) return;
    std::lock_guard<std::mutex> mix(m_mixer->GetLock());
    for (auto& e : m_emitters) PushLocked(*e);
}

void Engine::Update(float seconds) {
    seconds = std::clamp(NonNegative(seconds), 0.0f, kMaxUpdateSeconds);
    std::vector<std::shared_ptr<Voice>> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clock += seconds;
        m_master.Advance(seconds);
        for (Group& g : m_groups) g.gain.Advance(seconds);
        for (auto& e : m_emitters) {
            e->gain.Advance(seconds);
            e->envelope.Advance(seconds);
            // The target is tested too, because a fade-in that has not moved yet is also at 0 but
            // heads for 1.
            if (e->envelope.current == 0.0f && e->envelope.target == 0.0f) {
                if (e->state == EmitterState::Pausing) e->state = EmitterState::Paused;
                if (e->state == EmitterState::Stopping) e->state = EmitterState::Stopped;
            }
        }
        if (!m_mixer) return;
        {
            std::lock_guard<std::mutex> mix(m_mixer->GetLock());
            for (auto& e : m_emitters) {
                // Ended voices become Stopped first, then the stop is pushed, and only then is the
                // voice released; PushLocked needs both the new state and the voice.
                if (e->voice && e->voice->ended) e->state = EmitterState::Stopped;
                PushLocked(*e);
                if (e->state == EmitterState::Stopped) e->voice.reset();
            }
            m_mixer->TakeRetiredLocked(&retired);
        }
        // The list's reference keeps an emitter alive while it plays, even if the game has dropped
        // its handle; it ends here once stopped.
        m_emitters.erase(std::remove_if(m_emitters.begin(), m_emitters.end(),
                                        [](const auto& e) { return e->state == EmitterState::Stopped; }),
                         m_emitters.end());
    }
    // `retired` frees the ended voices here, on the game thread.
}

}  // namespace aurik
