#pragma once
// One step of a post-effect chain: a material drawn over the whole screen
// into an off-screen target of the given format, the next step reading it
// through the "previous" render target. The last step draws into the target
// that was current when the chain began.

#include "master_libs/Kesto/core/CiString.h"

namespace kesto {
namespace video {

class Material;

struct EffectNode {
    Material* material = nullptr;  // not owned
    ci_string format;              // format text of the target that receives this step
    EffectNode* next = nullptr;    // null ends the chain
};

}  // namespace video
}  // namespace kesto
