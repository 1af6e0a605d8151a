/*
 * Provides the two job runners, one that hands the worker to the engine's thread and one that
 * refuses; both are stateless function-local statics, built on first use.
 */
#include "game/onlinecore/PackJobRunner.h"

#include "game/onlinecore/DLCThreadManager.h"
#include "master_libs/Kesto/thread/WorkerThread.h"

namespace game {
namespace DLC {

namespace {

class NoJobRunner : public IPackJobRunner {
public:
    bool Launch(DLCThreadManager& /*worker*/) override { return false; }
};

class EngineWorkerRunner : public IPackJobRunner {
public:
    bool Launch(DLCThreadManager& worker) override {
        std::shared_ptr<DLCThreadManager> job = worker.weak_from_this().lock();
        // Empty unless a shared_ptr owns the worker, so one on the stack is never launched.
        if (job == nullptr) return false;
        kesto::thread::WorkerThread::GetInstance().AddJob(std::move(job));
        return true;
    }
};

}  // namespace

IPackJobRunner& EngineWorkerJobRunner() {
    static EngineWorkerRunner runner;
    return runner;
}

IPackJobRunner& NullPackJobRunner() {
    static NoJobRunner runner;
    return runner;
}

}  // namespace DLC
}  // namespace game
