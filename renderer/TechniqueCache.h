#pragma once
// The process-wide cache of render techniques by file name. A technique is
// read once, through the stream manager's current group, and registered with
// the driver under its technique name; the driver's GetTechnique comes here
// for names it does not know. A missing or rejected file gives null and
// leaves nothing cached, so it is tried again on the next request.

#include <cstddef>

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace video {

class RenderTechnique;

class TechniqueCache {
public:
    // The technique of `fileName`, loading it on the first request.
    static RenderTechnique* Get(const String& fileName);
    // Forgets every technique, so each test starts clean. The driver's registry
    // must not be used afterwards (it points at them); an OpenGL context must
    // be current, as the techniques' programs are deleted.
    static void ResetForTests();
    static std::size_t GetCount();
};

}  // namespace video
}  // namespace kesto
