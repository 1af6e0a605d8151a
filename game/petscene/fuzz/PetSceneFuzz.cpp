// libFuzzer target of scene files read as the game reads them: entities made
// by the game's scene file class (decos, materials, render passes, particle
// entities) with their params checked, particle templates read by the
// particle library, then the game's first frames over the loaded scene.
// There is no driver: materials find no technique and are dropped, decos load
// no model. Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>

#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Scene3D/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    using namespace kesto;
    static const bool quiet = [] {
        SetLogThreshold(LogLevel::kError);
        ps::ParticleTemplate::Install();
        return true;
    }();
    (void)quiet;
    scene::Scene shown;
    scene::Scene::current = &shown;
    {
        game::ExtendedTamsaFile file;
        const String space("fuzz");
        file.CreateNameSpace(space);
        file.SetCurrentNameSpace(space);
        stream::MemLinkStream in(static_cast<const void*>(data), static_cast<uint32_t>(size), String("fuzz"));
        if (file.Load(in)) {
            file.InitAllEntities();
            file.PostInitAllEntities();
            for (int frame = 0; frame < 3; ++frame) file.Update(16);
        }
    }
    scene::Scene::current = nullptr;
    ps::ParticleMgr::DestroyInstance();
    return 0;
}
