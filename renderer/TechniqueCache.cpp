/*
 * Looks a technique up by file name and, on a miss, opens, loads and stores it before handing its
 * bare pointer to the driver and the caller. The map's shared pointer is what keeps those bare
 * pointers valid.
 */
#include "renderer/TechniqueCache.h"

#include <memory>
#include <unordered_map>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Driver.h"
#include "renderer/RenderTechnique.h"

namespace kesto {
namespace video {

namespace {

using Cache = std::unordered_map<String, std::shared_ptr<RenderTechnique>>;

Cache& GetCache() {
    // Allocated and not deleted, so no technique is destroyed during static destruction, when an
    // OpenGL context may be gone.
    static Cache* cache = new Cache(11);
    return *cache;
}

}  // namespace

RenderTechnique* TechniqueCache::Get(const String& fileName) {
    Cache& cache = GetCache();
    const auto it = cache.find(fileName);
    if (it != cache.end()) return it->second.get();

    const String& group = stream::StreamManager::GetCurrentGroup();
    stream::IStream* stream = stream::StreamManager::GetInstance().Open(group, fileName);
    if (stream == nullptr) return nullptr;
    std::shared_ptr<RenderTechnique> technique(new RenderTechnique(), res::ResourceDeleter());
    technique->name = fileName;
    technique->virtualFolder = group;
    technique->Open(stream);
    // A rejected file is dropped with its stream, like a missing one.
    if (technique->Load() != 0) return nullptr;
    // Taken before the move below, which empties `technique`.
    RenderTechnique* result = technique.get();
    cache.emplace(fileName, std::move(technique));
    if (Driver* driver = System::GetDriver()) driver->AddTechnique(result);
    return result;
}

void TechniqueCache::ResetForTests() {
    GetCache().clear();
}

std::size_t TechniqueCache::GetCount() {
    return GetCache().size();
}

}  // namespace video
}  // namespace kesto
