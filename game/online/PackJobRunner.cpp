/*
 * Supplies a job runner that starts nothing: Launch answers false, and callers share one static
 * instance.
 */
#include "game/online/PackJobRunner.h"

namespace game {
namespace DLC {

namespace {

class NoJobRunner : public IPackJobRunner {
public:
    bool Launch(DLCThreadManager& /*worker*/) override { return false; }
};

}  // namespace

IPackJobRunner& NullPackJobRunner() {
    static NoJobRunner runner;
    return runner;
}

}  // namespace DLC
}  // namespace game
