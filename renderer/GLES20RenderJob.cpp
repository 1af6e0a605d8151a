#include "renderer/GLES20RenderJob.h"

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace kesto {
namespace video {

int GLES20RenderJob::Compile() {
    m_id = -1;
    return m_id;
}

RenderJob* CreateRenderJob() {
    Driver* driver = System::GetDriver();
    return driver != nullptr ? driver->CreateRenderJob() : nullptr;
}

}  // namespace video
}  // namespace kesto
