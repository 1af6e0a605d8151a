#include "datarecords/tamsa/TamsaFile.h"

#include <unordered_set>

#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/ScriptHost.h"
#include "datarecords/tamsa/StreamReader.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"

namespace tamsa {

TamsaFile* TamsaFile::s_current = nullptr;
TamsaFile::ScriptSetup TamsaFile::s_scriptSetup = nullptr;
TamsaFile::PSTemplateFactory TamsaFile::s_psTemplateFactory = nullptr;

namespace {

// Every empty name is the one key of the default namespace.
kesto::String Key(const kesto::String& name) {
    return name.length() == 0 ? kesto::String() : name;
}

// Smallest top-level folder entry: u32, u8, then id, name index and child count.
constexpr std::uint32_t kMinTopFolderBytes = 4 + 1 + 4 + 4 + 2;

// Runs `step` on the entities from `cursor` on until every one was visited or
// `budgetMs` (0: no limit) ran out; true when every one was visited.
template <class Entities, class Step>
bool RunTimedPass(Entities& entities, std::uint32_t& cursor, std::uint32_t budgetMs, Step step) {
    const std::uint32_t count = static_cast<std::uint32_t>(entities.size());
    if (cursor >= count) return true;
    const std::int64_t start = kesto::SystemImpl::CurrentTimeMillis();
    while (cursor < count) {
        step(*entities[cursor++]);
        if (budgetMs != 0 && kesto::SystemImpl::CurrentTimeMillis() - start >= budgetMs) break;
    }
    return cursor >= count;
}

// `entity` and every entity its params hold (as deep as a loaded file nests them).
void AddWithHeld(const Entity& entity, std::unordered_set<const void*>& out) {
    out.insert(&entity);
    const Entity::ParamList* params = entity.GetParams();
    if (params == nullptr) return;
    for (const Param* param : *params) {
        for (const ValueComponent& component : param->GetComponents()) {
            if (const Entity* held = component.GetEntity()) AddWithHeld(*held, out);
        }
    }
}

}  // namespace

TamsaFile::TamsaFile() : m_templates(std::make_shared<TemplateSet>()) {
    s_current = this;
    auto space = std::make_shared<NameSpace>();
    m_default = space.get();
    m_nameSpaces[kesto::String()] = space;
    m_scriptHost = std::make_unique<ScriptHost>();
    m_scriptHost->SetScope(this);
    if (s_scriptSetup != nullptr) s_scriptSetup(*this, *m_scriptHost);
}

TamsaFile::~TamsaFile() {
    // The namespaces own their objects, so dropping the file without unloading
    // them first leaks nothing; scripts are never resumed after this point.
    DeleteNameSpaces();
    m_scriptHost.reset();
    if (s_current == this) s_current = nullptr;
}

void TamsaFile::DeleteNameSpaces() {
    // Out of the map first: a destructor that unloads a namespace meanwhile finds none.
    auto spaces = std::move(m_nameSpaces);
    m_nameSpaces.clear();
    m_default = nullptr;
    spaces.clear();
}

Folder* TamsaFile::CreateFolder() {
    return new Folder();
}

Entity* TamsaFile::CreateEntity(const Template*) {
    return nullptr;
}

Group* TamsaFile::CreateGroup() {
    return new Group();
}

Clip* TamsaFile::CreateClip() {
    return new Clip();
}

PSTemplate* TamsaFile::CreatePSTemplate() {
    return s_psTemplateFactory != nullptr ? s_psTemplateFactory() : new PSTemplate();
}

bool TamsaFile::Load(kesto::stream::IStream& stream) {
    s_current = this;
    NameSpace* space = GetNameSpace();
    if (space == nullptr) return false;

    const std::size_t folderCount = space->folders.size();
    const std::size_t entityCount = space->entities.size();
    const std::size_t groupCount = space->groups.size();
    const std::size_t clipCount = space->clips.size();
    const std::size_t particleCount = space->particleTemplates.size();
    std::vector<kesto::String> oldStrings = std::move(space->strings);
    std::unordered_map<kesto::String, std::unique_ptr<Type>> types;
    auto templates = std::make_shared<TemplateSet>();

    stream.Start();
    StreamReader in(stream);
    const bool ok = LoadRecords(*space, in, types, *templates);
    stream.Finish();

    if (!ok) {
        // Undo the part that was read; the templates of this load go last,
        // after the entities that were made from them.
        space->folders.Truncate(folderCount);
        space->entities.Truncate(entityCount);
        space->groups.Truncate(groupCount);
        space->clips.Truncate(clipCount);
        space->particleTemplates.Truncate(particleCount);
        space->strings = std::move(oldStrings);
        return false;
    }
    for (auto& entry : types) m_types[entry.first] = std::move(entry.second);
    m_templates = templates;
    space->templateSets.push_back(templates);
    space->loaded = true;
    return true;
}

bool TamsaFile::LoadRecords(NameSpace& space, StreamReader& in,
                            std::unordered_map<kesto::String, std::unique_ptr<Type>>& types,
                            TemplateSet& templates) {
    std::uint32_t header = 0;
    std::uint32_t stringCount = 0;
    if (!in.U32(header) || !in.U32(stringCount) || !in.CanHold(stringCount, 2)) return false;
    space.strings.clear();
    space.strings.reserve(stringCount);
    std::string text;
    for (std::uint32_t i = 0; i < stringCount; ++i) {
        if (!in.Text16(text)) return false;
        space.strings.push_back(text.empty() ? kesto::String() : kesto::String(text));
    }
    in.SetStringTable(&space.strings);
    LoadContext context{*this, space, in, templates.list};

    std::uint16_t typeCount = 0;
    if (!in.U16(typeCount) || !in.CanHold(typeCount, 1)) return false;
    for (std::uint16_t i = 0; i < typeCount; ++i) {
        std::uint8_t tag = 0;
        if (!in.U8(tag)) return false;
        if (tag != 'y') continue;  // the tag byte alone
        auto type = std::make_unique<Type>();
        if (!type->Load(context)) return false;
        const kesto::String name = type->GetName();
        types[name] = std::move(type);
    }

    std::uint16_t templateCount = 0;
    if (!in.U16(templateCount) || !in.CanHold(templateCount, 1)) return false;
    templates.owned.reserve(templateCount);
    templates.list.Reserve(templateCount);
    for (std::uint16_t i = 0; i < templateCount; ++i) {
        std::uint8_t tag = 0;
        if (!in.U8(tag)) return false;
        if (tag != 't') continue;
        auto entityTemplate = std::make_unique<Template>();
        if (!entityTemplate->Load(context)) return false;
        templates.list.Add(entityTemplate.get());
        templates.owned.push_back(std::move(entityTemplate));
    }

    // F counted folders and one more that every file has.
    std::uint32_t folderCount = 0;
    if (!in.U32(folderCount) || !in.CanHold(std::uint64_t{folderCount} + 1, kMinTopFolderBytes)) return false;
    for (std::uint64_t i = 0; i <= folderCount; ++i) {
        std::uint32_t unused32 = 0;
        std::uint8_t unused8 = 0;
        if (!in.U32(unused32) || !in.U8(unused8)) return false;
        Folder* folder = CreateFolder();
        if (folder == nullptr) return in.Fail();
        if (!folder->Load(context)) {
            delete folder;
            return false;
        }
        space.folders.Add(folder);
    }
    return !in.Failed();
}

void TamsaFile::CreateNameSpace(const kesto::String& name) {
    if (name.length() == 0) return;
    auto& slot = m_nameSpaces[Key(name)];
    if (!slot) slot = std::make_shared<NameSpace>();
}

bool TamsaFile::HasNameSpace(const kesto::String& name) const {
    return m_nameSpaces.count(Key(name)) != 0;
}

bool TamsaFile::IsNameSpaceLoaded(const kesto::String& name) const {
    auto found = m_nameSpaces.find(Key(name));
    return found != m_nameSpaces.end() && found->second->loaded;
}

void TamsaFile::UnloadNameSpace(const kesto::String& name) {
    if (name.length() == 0) return;
    if (name == m_currentNameSpace) m_currentNameSpace = kesto::String();
    auto found = m_nameSpaces.find(Key(name));
    if (found == m_nameSpaces.end()) return;
    // A paused script would otherwise resume in a namespace that is gone, or
    // on an entity that was deleted with it.
    std::unordered_set<const void*> entities;
    const NameSpace& space = *found->second;
    entities.reserve(space.entities.size());
    for (std::size_t i = 0; i < space.entities.size(); ++i) AddWithHeld(*space.entities[i], entities);
    m_scriptHost->StopScripts(found->first, entities);
    // Entities of other namespaces may play one of its clips.
    if (!space.clips.empty()) {
        std::unordered_set<const Clip*> clips(space.clips.begin(), space.clips.end());
        for (const auto& [otherName, other] : m_nameSpaces) {
            if (other.get() == &space) continue;
            for (std::size_t i = 0; i < other->entities.size(); ++i) other->entities[i]->DropClips(clips);
        }
    }
    // The objects go with the namespace's last reference; during Update that
    // is the end of the pass that is visiting them. They go after the map
    // lets go of it: their destructors may unload other namespaces.
    std::shared_ptr<NameSpace> doomed = std::move(found->second);
    m_nameSpaces.erase(found);
    doomed.reset();
}

TamsaFile::NameSpace* TamsaFile::GetNameSpace(const kesto::String& name) const {
    const kesto::String& key = name.length() != 0 ? name : m_currentNameSpace;
    if (key.length() == 0) return m_default;
    auto found = m_nameSpaces.find(key);
    return found != m_nameSpaces.end() ? found->second.get() : nullptr;
}

void TamsaFile::SetCurrentNameSpace(const kesto::String& name) {
    m_currentNameSpace = Key(name);
}

void TamsaFile::SetScriptScope(const kesto::String& scope) {
    m_currentNameSpace = HasNameSpace(scope) ? Key(scope) : kesto::String();
}

Entity* TamsaFile::FindEntity(const Path& path) const {
    if (path.GetPartCount() == 0 || path.IsAbsolute()) return nullptr;
    const NameSpace* space = GetNameSpace();
    if (space == nullptr) return nullptr;
    Entity* entity = space->entities.FindByName(kesto::String(path.GetPart(0)));
    if (entity == nullptr || path.GetPartCount() == 1) return entity;
    return entity->FindByPath(path.GetSubPath(1, 0));
}

bool TamsaFile::InitEntities(std::uint32_t& cursor, std::uint32_t budgetMs) {
    NameSpace* space = GetNameSpace();
    if (space == nullptr) return true;
    Entity::BeginPass();
    const bool done = RunTimedPass(space->entities, cursor, budgetMs, [](Entity& entity) {
        if ((entity.GetFlags() & Entity::FLAG_INITIALISED) == 0) entity.Init();
    });
    Entity::EndPass();
    return done;
}

bool TamsaFile::PostInitEntities(std::uint32_t& cursor, std::uint32_t budgetMs) {
    NameSpace* space = GetNameSpace();
    if (space == nullptr) return true;
    // A pass that had already ended finishes nothing again.
    if (cursor >= space->entities.size()) return true;
    Entity::BeginPass();
    const bool done = RunTimedPass(space->entities, cursor, budgetMs, [](Entity& entity) {
        if ((entity.GetFlags() & Entity::FLAG_POST_INITIALISED) == 0) entity.PostInit();
    });
    Entity::EndPass();
    if (!done) return false;
    FinishInitAll();
    return true;
}

bool TamsaFile::InitAllEntities() {
    std::uint32_t cursor = 0;
    return InitEntities(cursor, 0);
}

bool TamsaFile::PostInitAllEntities() {
    std::uint32_t cursor = 0;
    return PostInitEntities(cursor, 0);
}

std::vector<std::pair<kesto::String, std::shared_ptr<NameSpace>>> TamsaFile::SnapshotNameSpaces() const {
    return std::vector<std::pair<kesto::String, std::shared_ptr<NameSpace>>>(m_nameSpaces.begin(),
                                                                             m_nameSpaces.end());
}

void TamsaFile::FinishInitAll() {
    const kesto::String saved = m_currentNameSpace;
    for (auto& [name, space] : SnapshotNameSpaces()) {
        m_currentNameSpace = name;
        space->DropMaps();
        for (std::size_t i = 0; i < space->entities.size(); ++i) space->entities[i]->FinishInit();
    }
    m_currentNameSpace = saved;
}

void TamsaFile::Update() {
    kesto::Application* application = kesto::System::GetApplication();
    Update(application != nullptr ? application->GetFrameTime().millis : 0);
}

void TamsaFile::Update(std::uint32_t frameStepMs) {
    m_frameStepMs = frameStepMs;
    const kesto::String saved = m_currentNameSpace;
    for (auto& [name, space] : SnapshotNameSpaces()) {
        m_currentNameSpace = name;
        // Entities of the default namespace are not ticked; its particle templates are.
        if (name.length() != 0) {
            for (std::size_t i = 0; i < space->entities.size(); ++i) space->entities[i]->Update();
            for (std::size_t i = 0; i < space->entities.size(); ++i) space->entities[i]->PostUpdate();
        }
        for (std::size_t i = 0; i < space->particleTemplates.size(); ++i)
            space->particleTemplates[i]->Update();
    }
    m_currentNameSpace = saved;
    // Once per frame, not once per namespace, so waits count down at the frame rate.
    m_scriptHost->Update(frameStepMs);
}

}  // namespace tamsa
