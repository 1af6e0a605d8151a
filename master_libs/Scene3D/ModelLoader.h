#pragma once
// The one loader of model files: reads each named file once into a prototype,
// keeps it under its name and hands every caller a clone. When the last clone
// is given back the prototypes are forgotten.

#include <memory>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace kesto::scene {

class AnimatedModel;
class Model;

class ModelLoader {
public:
    // Created on first use, never destroyed.
    static ModelLoader* GetInstance();

    // A clone of the named model from stream group `folder`, or null (the
    // name is then remembered as failed until the cache is cleared).
    AnimatedModel* Load(const String& name, const String& folder);
    // Gives a clone back; the last one clears the cache.
    void RemoveInstance(Model* model);
    void Clear();

    size_t GetInstanceCount() const { return m_instances.size(); }
    bool IsCached(const String& name) const { return m_cache.count(name) != 0; }

private:
    ModelLoader() = default;

    // An empty pointer marks a name that could not be loaded.
    std::unordered_map<String, std::shared_ptr<Model>> m_cache;
    std::vector<std::shared_ptr<Model>> m_instances;
};

}  // namespace kesto::scene
