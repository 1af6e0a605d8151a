#pragma once
// The game's scene file class: its entities are the game's scene classes,
// chosen by template name without letter case ("deco", "material",
// "renderpass", "ParticleSystem", "toy", "PetActor"); any other template
// gives a plain entity. Its script host carries the pet-scene commands. The
// screen particle manager keeps one; the pet scene and the toys load into it.

#include <unordered_set>

#include "datarecords/tamsa/TamsaFile.h"

namespace game {

// What the pet scene asks of the game around it. The null form loads, plays
// and changes nothing, and has no window open.
class PetSceneHost {
public:
    virtual ~PetSceneHost() = default;
    // Loads a scene file into that namespace (Init and PostInit run); the
    // namespace becomes current. A file that does not load leaves it empty.
    virtual void LoadFile(const kesto::String& fileName, const kesto::String& nameSpace) = 0;
    // Whether a window of that layout is open.
    virtual bool IsWindowOpen(int layout) const = 0;
    // Plays a sound once at full gain in the default sound group.
    virtual void PlaySound(const kesto::String& name, const kesto::String& pack) = 0;
    // The process-wide switch of window drawing.
    virtual void SetGUIVisible(bool visible) = 0;
};

PetSceneHost& NullPetSceneHost();

class PetActor;

class ExtendedTamsaFile : public tamsa::TamsaFile {
public:
    // Registers the pet-scene script commands and their prelude on the host.
    ExtendedTamsaFile();
    // Deletes the namespaces while what their entities' destructors use is still here.
    ~ExtendedTamsaFile() override;

    tamsa::Entity* CreateEntity(const tamsa::Template* entityTemplate) override;

    // The game around the scene (not owned); null gives the null form.
    void SetHost(PetSceneHost* host) { m_host = host != nullptr ? host : &NullPetSceneHost(); }
    PetSceneHost& GetHost() const { return *m_host; }

    // The entities with scripts: the only ones the commands take from the
    // pointer globals, so a stale pointer a script kept names nothing.
    void AddScriptOwner(const tamsa::Entity* owner) { m_scriptOwners.insert(owner); }
    void RemoveScriptOwner(const tamsa::Entity* owner) { m_scriptOwners.erase(owner); }
    bool IsScriptOwner(const void* object) const {
        return object != nullptr && m_scriptOwners.count(static_cast<const tamsa::Entity*>(object)) != 0;
    }

private:
    PetSceneHost* m_host;
    std::unordered_set<const tamsa::Entity*> m_scriptOwners;
};

}  // namespace game
