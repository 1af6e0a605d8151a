#pragma once
// The scripts a pet or a toy carries in its params "OnAnimFeed", "OnAnimPet"
// and "OnAttachToPet": each text is compiled, never run, into the global
// function "X<id>_AF", "X<id>_AP" or "X<id>_ATP" of the file's script host,
// and started as a coroutine when its event happens, with the owner in
// __this__, in the owner's namespace (where its commands find names). A text that does not compile defines
// nothing and its event runs nothing. The scripts acting on the owner stop when the binding goes.

#include <cstdint>
#include <map>
#include <string>

#include "master_libs/Kesto/core/String.h"

namespace tamsa {
class Entity;
}

namespace game {

class ExtendedTamsaFile;

class EntityScript {
public:
    enum Event : std::uint8_t { kOnAnimFeed = 0, kOnAnimPet = 1, kOnAttachToPet = 2 };
    static constexpr int kEventCount = 3;

    // `nameSpace`: the owner's namespace of the file.
    EntityScript(ExtendedTamsaFile& file, tamsa::Entity& owner, const kesto::String& nameSpace);
    ~EntityScript();
    EntityScript(const EntityScript&) = delete;
    EntityScript& operator=(const EntityScript&) = delete;

    // Compiles the owner's script params, in list order.
    void Bind();
    // Starts the event's function (other may be null); false when none is
    // stored or the host did not start it (it runs already, or every slot is busy).
    bool Run(Event event, tamsa::Entity* other);
    bool HasFunction(Event event) const { return m_functions.count(event) != 0; }

    // "<prefix>_<suffix>", the prefix the entity's script prefix.
    static std::string FunctionName(const tamsa::Entity& entity, Event event);

private:
    ExtendedTamsaFile& m_file;
    tamsa::Entity& m_owner;
    kesto::String m_nameSpace;
    std::map<std::uint8_t, int> m_functions;
};

}  // namespace game
