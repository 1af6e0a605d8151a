#include "lib/aurik/src/Engine.h"

#include <algorithm>
#include <cmath>

namespace aurik {

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<Engine>& Slot() {
    // Never destroyed: the engine may be asked for during exit.
    static auto* slot = new std::unique_ptr<Engine>();
    return *slot;
}

}  // namespace

Engine* Engine::GetInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    std::unique_ptr<Engine>& slot = Slot();
    if (!slot) slot.reset(new Engine());
    return slot.get();
}

void Engine::ResetForTests() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    Slot().reset();
}

bool Engine::Init(OutputDriver* driver) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInternal || driver == nullptr) return false;
    mDriver = driver;
    mInternal = true;
    mSuspends = 0;
    mDriver->Start();
    return true;
}

bool Engine::HasInternalEngine() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mInternal;
}

void Engine::SuspendOutput() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInternal) return;
    if (mSuspends++ == 0) mDriver->Stop();
}

void Engine::ResumeOutput() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mInternal || mSuspends == 0) return;
    if (--mSuspends == 0) mDriver->Start();
}

int Engine::GetSuspendCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSuspends;
}

int Engine::CreateEmitter(int group) {
    if (group < 0 || group >= kGroupCount) return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    Emitter emitter;
    emitter.group = group;
    mEmitters.push_back(emitter);
    return static_cast<int>(mEmitters.size()) - 1;
}

bool Engine::Play(int emitter) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (emitter < 0 || emitter >= static_cast<int>(mEmitters.size())) return false;
    mEmitters[emitter].state = EmitterState::Playing;
    mEmitters[emitter].fadeLeft = 0.0f;
    return true;
}

EmitterState Engine::GetState(int emitter) const {
    std::lock_guard<std::mutex> lock(mMutex);
    if (emitter < 0 || emitter >= static_cast<int>(mEmitters.size())) return EmitterState::Stopped;
    return mEmitters[emitter].state;
}

void Engine::PauseGroup(std::uint32_t groupMask, float fadeSeconds) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (Emitter& e : mEmitters) {
        if (e.state != EmitterState::Playing || (groupMask & (1u << e.group)) == 0) continue;
        if (fadeSeconds > 0.0f) {
            e.state = EmitterState::Pausing;
            e.fadeLeft = fadeSeconds;
        } else {
            e.state = EmitterState::Paused;
        }
    }
}

void Engine::SetMasterGain(float gain, float fadeSeconds) {
    if (!(gain >= 0.0f)) gain = 0.0f;  // also NaN
    gain = std::min(gain, 1.0f);
    std::lock_guard<std::mutex> lock(mMutex);
    mMasterTarget = gain;
    if (fadeSeconds > 0.0f) {
        mMasterStep = std::fabs(gain - mMasterCurrent) / fadeSeconds;
    } else {
        mMasterCurrent = gain;
        mMasterStep = 0.0f;
    }
}

float Engine::GetMasterGain() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mMasterTarget;
}

float Engine::GetCurrentMasterGain() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mMasterCurrent;
}

void Engine::Update(float seconds) {
    if (!(seconds > 0.0f)) return;
    std::lock_guard<std::mutex> lock(mMutex);
    const float move = mMasterStep * seconds;
    if (mMasterCurrent < mMasterTarget)
        mMasterCurrent = std::min(mMasterTarget, mMasterCurrent + move);
    else if (mMasterCurrent > mMasterTarget)
        mMasterCurrent = std::max(mMasterTarget, mMasterCurrent - move);
    for (Emitter& e : mEmitters) {
        if (e.state != EmitterState::Pausing) continue;
        e.fadeLeft -= seconds;
        if (e.fadeLeft <= 0.0f) {
            e.fadeLeft = 0.0f;
            e.state = EmitterState::Paused;
        }
    }
}

}  // namespace aurik
