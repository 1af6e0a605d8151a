#pragma once
// What runs the content-pack worker's job (game/onlinecore/DLCThreadManager.h):
// the engine's worker thread. The session holds it; the null form starts
// nothing, so the worker never runs.

namespace game {
namespace DLC {

class DLCThreadManager;

class IPackJobRunner {
public:
    virtual ~IPackJobRunner() = default;
    // Starts the job and returns at once: true when it runs (it posts its
    // messages and calls MarkFinished when its run ends), false when nothing
    // was started.
    virtual bool Launch(DLCThreadManager& worker) = 0;
};

// The null form.
IPackJobRunner& NullPackJobRunner();
// Submits the worker's job to the engine's background worker thread.
IPackJobRunner& EngineWorkerJobRunner();

}  // namespace DLC
}  // namespace game
