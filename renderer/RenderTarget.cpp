#include "renderer/RenderTarget.h"

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace kesto {
namespace video {

RenderTarget::~RenderTarget() {
    if (Driver* driver = System::GetDriver()) driver->RemoveRenderTarget(this);
}

}  // namespace video
}  // namespace kesto
