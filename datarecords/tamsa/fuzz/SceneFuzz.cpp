// libFuzzer target of the scene data file reader, with entities made for
// every template so their parameters are read too, and particle templates
// that read their records. A failed load leaves the
// file object as it was. Built only with LARK_FUZZ (clang); see
// scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>

#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/ParticleJson.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"

namespace {

class FuzzFile : public tamsa::TamsaFile {
public:
    tamsa::Entity* CreateEntity(const tamsa::Template* entityTemplate) override {
        return new tamsa::Entity(entityTemplate);
    }
    // Particle template records are read whole too.
    tamsa::PSTemplate* CreatePSTemplate() override { return new tamsa::RecordTemplate(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    using namespace kesto;
    FuzzFile file;
    stream::MemLinkStream in(static_cast<const void*>(data), static_cast<uint32_t>(size), String("fuzz"));
    const bool loaded = file.Load(in);
    if (!loaded && file.GetDefaultNameSpace()->entities.size() != 0) std::abort();  // nothing kept
    if (loaded) {
        // What the game does next with a loaded scene.
        file.InitAllEntities();
        file.PostInitAllEntities();
        file.Update(16);
    }
    return 0;
}
