#include "renderer/GLES20RenderJob.h"

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"
#include "renderer/GLES20Driver.h"

namespace kesto {
namespace video {

GLES20RenderJob::~GLES20RenderJob() {
    // A job whose owner goes between its submission and the flush leaves the
    // queues, which would otherwise draw freed memory.
    if (!IsQueued()) return;
    if (auto* driver = dynamic_cast<GLES20Driver*>(System::GetDriver())) driver->DropRenderJob(this);
}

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
