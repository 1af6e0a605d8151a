/*
 * Gives the scene's Lua scripts their commands and a prelude of helpers that wait. Registration
 * stores the file's address in the Lua registry; a command fetches it from there, turns its
 * arguments into entities, groups or folders of the current namespace, and acts on them. An
 * argument that fits nothing becomes null and the command ends quietly. Waiting is done in Lua, by
 * yielding from a coroutine, while the C++ side only works out how long a wait lasts.
 */
#include "game/petscene/PetSceneCommands.h"

#include <lua.hpp>
#include <string>
#include <vector>

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/ScriptHost.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneMaterials.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

// The registry key of the file whose host runs the commands.
const char kFileKey = 0;

// The key is the address of kFileKey, not its value, so it cannot collide with a string key. If
// nothing was stored the lookup yields nil, which lua_touserdata turns into null. The final pop
// leaves the stack as it was.
ExtendedTamsaFile* FileOf(lua_State* state) {
    lua_pushlightuserdata(state, const_cast<char*>(&kFileKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    void* file = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return static_cast<ExtendedTamsaFile*>(file);
}

tamsa::NameSpace* CurrentNameSpace(lua_State* state) {
    ExtendedTamsaFile* file = FileOf(state);
    return file != nullptr ? file->GetNameSpace() : nullptr;
}

// A pointer global, only when it names an entity with scripts of the file.
tamsa::Entity* PointerGlobal(lua_State* state, const char* name) {
    const ExtendedTamsaFile* file = FileOf(state);
    lua_getglobal(state, name);
    void* object = lua_islightuserdata(state, -1) ? lua_touserdata(state, -1) : nullptr;
    lua_pop(state, 1);
    // A light userdata can hold any address, so the pointer is only compared with the file's
    // script owners until it is known to be one of them. The cast from void* adjusts nothing, so
    // the global must hold the address of the tamsa::Entity itself.
    if (file == nullptr || !file->IsScriptOwner(object)) return nullptr;
    return static_cast<tamsa::Entity*>(object);
}

std::string StringArg(lua_State* state, int index) {
    std::size_t length = 0;
    // Tests the exact type because lua_tolstring would turn a number into a string in its stack
    // slot. Anything but a string gives an empty result.
    const char* text = lua_type(state, index) == LUA_TSTRING ? lua_tolstring(state, index, &length) : nullptr;
    return text != nullptr ? std::string(text, length) : std::string();
}

tamsa::Entity* EntityArg(lua_State* state, int index) {
    const ExtendedTamsaFile* file = FileOf(state);
    if (file == nullptr) return nullptr;
    // A string is read as a path even if it consists of digits: "12" is not id 12.
    if (lua_type(state, index) == LUA_TSTRING)
        return file->FindEntity(tamsa::Path(kesto::ci_string(StringArg(state, index).c_str())));
    if (lua_type(state, index) != LUA_TNUMBER) return nullptr;
    const lua_Integer id = lua_tointeger(state, index);
    // These two values are tested before the range check, which refuses the other negative
    // numbers.
    if (id == -1) return PointerGlobal(state, "__this__");
    if (id == -3) return PointerGlobal(state, "__other__");
    const tamsa::NameSpace* space = CurrentNameSpace(state);
    // Checked before the cast to 32 bits, where 4294967296 would wrap to id 0 and find the wrong
    // entity.
    if (space == nullptr || id < 0 || id > static_cast<lua_Integer>(UINT32_MAX)) return nullptr;
    return space->entities.FindById(static_cast<std::uint32_t>(id));
}

// Looks in one list of the namespace. A string is a plain name here, not a path, and numbers obey
// the same 32-bit range as entity ids.
template <class T>
T* ByNameOrId(lua_State* state, int index, const tamsa::TSearchable<T>& list) {
    if (lua_type(state, index) == LUA_TSTRING) return list.FindByName(kesto::String(StringArg(state, index)));
    if (lua_type(state, index) != LUA_TNUMBER) return nullptr;
    const lua_Integer id = lua_tointeger(state, index);
    if (id < 0 || id > static_cast<lua_Integer>(UINT32_MAX)) return nullptr;
    return list.FindById(static_cast<std::uint32_t>(id));
}

// TargetArg sets at most one of the three pointers.
struct Target {
    tamsa::Entity* entity = nullptr;
    tamsa::Group* group = nullptr;
    tamsa::Folder* folder = nullptr;
};

// The entity the argument names; if none, the group; if none, the folder.
Target TargetArg(lua_State* state, int index) {
    Target target;
    target.entity = EntityArg(state, index);
    const tamsa::NameSpace* space = CurrentNameSpace(state);
    // An entity hides a group or folder with the same id: if 7 is both an entity and a group, only
    // the entity is returned.
    if (target.entity != nullptr || space == nullptr) return target;
    target.group = ByNameOrId(state, index, space->groups);
    if (target.group == nullptr) target.folder = ByNameOrId(state, index, space->folders);
    return target;
}

void SetGroupEnabled(const tamsa::Group& group, const tamsa::NameSpace& space, bool enabled) {
    // Members are stored as ids, and an id that finds no entity in the namespace is passed over.
    for (std::uint32_t id : group.GetMembers()) {
        if (tamsa::Entity* member = space.entities.FindById(id)) member->SetEnabled(enabled);
    }
}

void SetEnabled(lua_State* state, bool enabled) {
    const Target target = TargetArg(state, 1);
    const tamsa::NameSpace* space = CurrentNameSpace(state);
    if (target.entity != nullptr) {
        target.entity->SetEnabled(enabled);
    } else if (target.group != nullptr && space != nullptr) {
        SetGroupEnabled(*target.group, *space, enabled);
    } else if (target.folder != nullptr && space != nullptr) {
        // Breadth first through the folder and every folder below it.
        std::vector<const tamsa::Folder*> queue;
        // Only a starting capacity; the queue grows beyond it when there are more folders.
        queue.reserve(30);
        queue.push_back(target.folder);
        // Goes by index because push_back may move the vector's storage, which would invalidate
        // iterators. With folder A holding B and C, and B holding D, the order is A, B, C, D.
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const tamsa::Folder& folder = *queue[next];
            for (const tamsa::Group* group : folder.GetGroups()) SetGroupEnabled(*group, *space, enabled);
            for (tamsa::Entity* entity : folder.GetEntities()) entity->SetEnabled(enabled);
            for (const tamsa::Folder* child : folder.GetFolders()) queue.push_back(child);
        }
    }
}

bool IsClass(const tamsa::Entity* entity, const kesto::String& name) {
    return entity != nullptr && entity->GetBaseTemplateName() == name;
}

int Print(lua_State* state) {
    // lua_isstring also accepts numbers, so those are printed as well; other values print nothing.
    if (lua_isstring(state, 1))
        kesto::LogFormat(kesto::LogLevel::kDebug, "pet scene: %s", lua_tostring(state, 1));
    return 0;
}

int Enable(lua_State* state) {
    SetEnabled(state, true);
    return 0;
}

int Disable(lua_State* state) {
    SetEnabled(state, false);
    return 0;
}

// Show and Hide resolve their target and change nothing.
int Resolve(lua_State* state) {
    TargetArg(state, 1);
    return 0;
}

// The two entity arguments as their classes, when their base template
// names are `first` and `second`; false otherwise.
template <class A, class B>
bool TwoOf(lua_State* state, const kesto::String& first, const kesto::String& second, A*& a, B*& b) {
    tamsa::Entity* one = EntityArg(state, 1);
    tamsa::Entity* two = EntityArg(state, 2);
    // The name must match as well as the class: an entity of a derived class with another base
    // template name is refused, even though the cast would succeed. The output pointers mean
    // something only when the result is true.
    if (!IsClass(one, first) || !IsClass(two, second)) return false;
    a = dynamic_cast<A*>(one);
    b = dynamic_cast<B*>(two);
    return a != nullptr && b != nullptr;
}

int SetAllMaterials(lua_State* state) {
    Deco* deco = nullptr;
    MaterialDef* material = nullptr;
    if (TwoOf(state, PetSceneNames::Deco(), PetSceneNames::Material(), deco, material))
        deco->SetAllMaterials(material);
    return 0;
}

int AddToyParticleEffect(lua_State* state) {
    ToyDef* toy = nullptr;
    ParticleSystemEntity* effect = nullptr;
    // The effect goes to sub-model 0; a toy whose list is empty or has no deco there ignores it.
    if (TwoOf(state, PetSceneNames::Toy(), PetSceneNames::ParticleSystem(), toy, effect))
        toy->AttachParticleSystem(*effect, 0);
    return 0;
}

int AddPetParticleEffect(lua_State* state) {
    PetActor* pet = nullptr;
    ParticleSystemEntity* effect = nullptr;
    if (TwoOf(state, PetSceneNames::PetActor(), PetSceneNames::ParticleSystem(), pet, effect))
        effect->AttachTo(*pet);
    return 0;
}

int GetWaitTime(lua_State* state) {
    const kesto::Application* application = kesto::System::GetApplication();
    // Without an application the frame is 0, which PetSceneWaitTime counts as 1 ms.
    const std::uint32_t frame = application != nullptr ? application->GetFrameTime().millis : 0;
    // Text that reads as a number is accepted; anything else counts as 0 and so gives a wait of
    // one frame.
    const lua_Number t = lua_isnumber(state, 1) ? lua_tonumber(state, 1) : 0;
    // Outside the 32-bit range a wait is as long as the host can wait.
    const std::int64_t whole = t >= 2147483647.0    ? INT32_MAX
                               : t <= -2147483648.0 ? INT32_MIN
                                                    : static_cast<std::int64_t>(t);
    // The sum is made in 64 bits, so adding a frame to the largest 32-bit wait does not overflow.
    lua_pushnumber(state, static_cast<lua_Number>(PetSceneWaitTime(whole, frame)));
    return 1;
}

int SetGUIVisible(lua_State* state) {
    bool visible = false;
    // Booleans and numbers are told apart because 0 is true in Lua, while here it has to hide the
    // GUI. Any other argument, or none, leaves the GUI as it is.
    if (lua_type(state, 1) == LUA_TBOOLEAN) {
        visible = lua_toboolean(state, 1) != 0;
    } else if (lua_type(state, 1) == LUA_TNUMBER) {
        visible = lua_tonumber(state, 1) != 0;
    } else {
        return 0;
    }
    if (ExtendedTamsaFile* file = FileOf(state)) file->GetHost().SetGUIVisible(visible);
    return 0;
}

// Each waiting loop waits one frame per pass. Of the functions the bodies
// call, only GetWaitTime is ours: the data defines the others or the script
// stops with a Lua error there.
constexpr const char* kPrelude = R"lua(
function Wait(time) OnWait(time) coroutine.yield(time) return GetWaitTime(time) end
function ShowDialog(type, text, time) StartDialog(type, text, time) while IsDialogOpen() do Wait(0) end end
function ShowQuestion(questionTextID, answerTextID1, answerIcon1, answerTextID2, answerIcon2)
  StartQuestion(questionTextID, answerTextID1, answerIcon1, answerTextID2, answerIcon2)
  while IsDialogOpen() do Wait(0) end
  return GetLastQuestionAnswer()
end
function StartLock(min_moves, max_moves, tries)
  StartCarRush(min_moves, max_moves, tries)
  while not IsPlaying() do Wait(0) end
  return GetMinigameResult()
end
function AIStartDriving(npc, vehicle, instant) _AIStartDriving(npc, vehicle, instant) while not AIIsDriving(npc) do Wait(0) end end
function AIStopDriving(npc, vehicle, instant) _AIStopDriving(npc, vehicle, instant) while AIIsDriving(npc) do Wait(0) end end
function StartDriving(vehicle, instant) _StartDriving(vehicle, instant) while not IsDriving() do Wait(0) end end
function StopDriving(instant) _StopDriving(instant) while IsDriving() do Wait(0) end end
function FadeIn(time) _FadeIn(time) while not IsFadeFinished(npc) do Wait(0) end end
function FadeOut(time) _FadeOut(time) while not IsFadeFinished(npc) do Wait(0) end end
function ShowQuestInterface(time)
  _ShowQuestInterface(time)
  while not IsQuestInterfaceFinished() do Wait(0) end
  return GetQuestInterfaceResult()
end
function ShowTutorial(time) _ShowTutorial(time) while not _IsTutorialFinished() do Wait(0) end end
function TheFinalCountDown() _TheFinalCountDown() while not _IsTheFinalCountDownFinished() do Wait(0) end end
)lua";

}  // namespace

std::int64_t PetSceneWaitTime(std::int64_t t, std::uint32_t frameMs) {
    // Keeps the remainder below from dividing by zero.
    const std::int64_t frame = frameMs != 0 ? frameMs : 1;
    // With t = 50 and a frame of 16 ms the remainder is 2, so the result is 48 + 16 = 64; t = 0
    // gives 16. The remainder of a negative t is negative or zero: -20 gives -16 + 16 = 0. The
    // result is a multiple of the frame and greater than t.
    return t - (t % frame) + frame;
}

void RegisterPetSceneScriptCommands(tamsa::ScriptHost& host, ExtendedTamsaFile& file) {
    if (lua_State* state = host.GetState()) {
        // Key, then value, as lua_rawset expects; it pops both. The registry keeps a bare pointer,
        // so the file must outlive every script that runs on this state.
        lua_pushlightuserdata(state, const_cast<char*>(&kFileKey));
        lua_pushlightuserdata(state, &file);
        lua_rawset(state, LUA_REGISTRYINDEX);
    }
    const struct {
        const char* name;
        tamsa::ScriptHost::CFunction function;
    } commands[] = {
        {"Print", Print},
        {"Enable", Enable},
        {"Disable", Disable},
        {"Show", Resolve},
        {"Hide", Resolve},
        {"SetAllMaterials", SetAllMaterials},
        {"AddToyParticleEffect", AddToyParticleEffect},
        {"AddPetParticleEffect", AddPetParticleEffect},
        {"GetWaitTime", GetWaitTime},
        {"SetGUIVisible", SetGUIVisible},
    };
    for (const auto& command : commands) host.RegisterFunction(command.name, command.function);
    // Lua looks globals up when a function runs, so the names used in the prelude need to exist
    // only when a helper is called. Wait yields its time to whoever resumes the script and must
    // therefore run inside a coroutine; after the resume it returns the rounded time.
    host.Execute(kPrelude);
}

}  // namespace game
