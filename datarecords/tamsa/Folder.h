#pragma once
// A folder of a scene file: the tree in which every object of the file is
// read. A folder remembers its own children; the namespace keeps the flat
// lists that own them.

#include <cstdint>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

class Clip;
class Entity;
class Group;
class PSTemplate;
struct LoadContext;

class Folder {
public:
    Folder() = default;
    virtual ~Folder() = default;

    // Reads the record and its children, adding each child to the namespace's lists.
    bool Load(LoadContext& context);

    const kesto::String& GetName() const { return m_name; }
    std::uint32_t GetId() const { return m_id; }
    const std::vector<Folder*>& GetFolders() const { return m_folders; }
    const std::vector<Group*>& GetGroups() const { return m_groups; }
    const std::vector<Entity*>& GetEntities() const { return m_entities; }
    const std::vector<Clip*>& GetClips() const { return m_clips; }
    const std::vector<PSTemplate*>& GetParticleTemplates() const { return m_particleTemplates; }

private:
    bool LoadEntity(LoadContext& context);

    kesto::String m_name;
    std::uint32_t m_id = 0;
    std::vector<Folder*> m_folders;
    std::vector<Group*> m_groups;
    std::vector<Entity*> m_entities;
    std::vector<Clip*> m_clips;
    std::vector<PSTemplate*> m_particleTemplates;
};

}  // namespace tamsa
