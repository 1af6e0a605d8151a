/*
 * Passes scope begin and end calls to the core's profiler, and does nothing while there is no core
 * or no profiler.
 */
#include "lib/ovf/source/Profiler.h"

#include "lib/ovf/source/Core.h"

namespace ovf {

void ProfilerBegin(const char* name) {
    Core* core = Core::Get();
    if (core != nullptr && core->GetProfiler() != nullptr) core->GetProfiler()->BeginScope(name);
}

void ProfilerEnd() {
    Core* core = Core::Get();
    if (core != nullptr && core->GetProfiler() != nullptr) core->GetProfiler()->EndScope();
}

}  // namespace ovf
