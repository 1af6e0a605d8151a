// The GLES 2.0 driver's render queue and the drawing of one queued pass.

#include "renderer/GLES20Driver.h"
#include "renderer/ShaderData.h"

namespace kesto {
namespace video {

void GLES20Driver::SubmitRenderJob(RenderJob* /*job*/) {
    // PENDING(issue7)
}

void GLES20Driver::FlushRenderJobs() {
    // PENDING(issue7)
}

bool GLES20Driver::ResolveSampler(ShaderSampler& sampler, const ci_string& name) {
    if (name.empty()) return false;
    if (name[0] == '$') {
        const int index = FindGlobalSampler(String(name.c_str() + 1));
        if (index < 0) return false;
        sampler.sourceId = 0x30000 + index;
        sampler.isAuto = true;
        return true;
    }
    int base = 0x10000;
    const char* targetName = name.c_str();
    if (name[0] == '#') {
        base = 0x15000;
        ++targetName;
    }
    const int index = GetRenderTargetIndex(String(targetName));
    if (index >= 0) {
        sampler.sourceId = base + index;
        sampler.isAuto = true;
        return true;
    }
    // PENDING(issue7): textures by name.
    return false;
}

}  // namespace video
}  // namespace kesto
