#pragma once
// In-memory form of one or more scene data files (".btamsa"). A file object
// holds the record types and entity templates of its loads and one namespace
// per loaded file (the default one under the empty name), owns the script host
// of the scene's entities, and ticks entities, particle templates and scripts
// once per frame. The most recently constructed or loading file object is the
// process-wide current file, through which script commands find entities.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/ScriptScope.h"
#include "datarecords/tamsa/Type.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace tamsa {

class Path;
class ScriptHost;
class StreamReader;

// Scripts act in the current namespace; the file is their host's scope.
class TamsaFile : private ScriptScope {
public:
    using NameSpace = tamsa::NameSpace;
    // Registers the scene's script commands on a new file's host (installed by the scene code).
    using ScriptSetup = void (*)(TamsaFile& file, ScriptHost& host);
    // Makes the particle templates of every file (installed by the particle library).
    using PSTemplateFactory = PSTemplate* (*)();

    TamsaFile();
    ~TamsaFile() override;
    TamsaFile(const TamsaFile&) = delete;
    TamsaFile& operator=(const TamsaFile&) = delete;

    static TamsaFile* GetCurrent() { return s_current; }
    static void SetScriptSetup(ScriptSetup setup) { s_scriptSetup = setup; }
    // Null restores the base template, which cannot read a record.
    static void SetPSTemplateFactory(PSTemplateFactory factory) { s_psTemplateFactory = factory; }

    // Factory operations; each returns a new object the reader fills.
    virtual Folder* CreateFolder();
    // The entity for a record of this template (none when the template is
    // unknown); the base makes none, and such records are read and dropped.
    virtual Entity* CreateEntity(const Template* entityTemplate);
    virtual Group* CreateGroup();
    virtual Clip* CreateClip();
    // The installed factory's template, else the base one.
    virtual PSTemplate* CreatePSTemplate();

    // Reads one file into the current namespace. A damaged file, or a current
    // namespace that does not exist, fails and leaves the file object as it was.
    bool Load(kesto::stream::IStream& stream);

    void CreateNameSpace(const kesto::String& name);
    bool HasNameSpace(const kesto::String& name) const;
    bool IsNameSpaceLoaded(const kesto::String& name) const;
    // Deletes the namespace and its objects, after stopping the scripts that
    // started in it or act on its entities; the default namespace stays.
    void UnloadNameSpace(const kesto::String& name);
    // The empty name stands for the current namespace; none for an unknown name.
    NameSpace* GetNameSpace(const kesto::String& name = kesto::String()) const;
    NameSpace* GetDefaultNameSpace() const { return m_default; }

    const kesto::String& GetCurrentNameSpace() const { return m_currentNameSpace; }
    void SetCurrentNameSpace(const kesto::String& name);

    Entity* FindEntity(const Path& path) const;

    // Run Init (PostInit) on the current namespace's entities from `cursor` on,
    // stopping once `budgetMs` (0: none) has passed; true when all are done.
    bool InitEntities(std::uint32_t& cursor, std::uint32_t budgetMs);
    bool PostInitEntities(std::uint32_t& cursor, std::uint32_t budgetMs);
    bool InitAllEntities();
    bool PostInitAllEntities();

    // Per-frame tick with the application's frame step.
    void Update();
    void Update(std::uint32_t frameStepMs);
    // The frame step of the running Update, for entities that advance by it.
    std::uint32_t GetFrameStep() const { return m_frameStepMs; }

    ScriptHost& GetScriptHost() { return *m_scriptHost; }
    const std::unordered_map<kesto::String, std::unique_ptr<Type>>& GetTypes() const { return m_types; }
    const TSearchable<Template>& GetTemplates() const { return m_templates->list; }

protected:
    // Deletes every namespace and its objects now, the default one included
    // (the file then holds none). What their destructors ask of the file
    // finds no namespace. The destructor does this; a derived file does it
    // first when its objects' destructors use what it adds.
    void DeleteNameSpaces();

private:
    kesto::String GetScriptScope() const override { return m_currentNameSpace; }
    // A namespace unloaded meanwhile falls back to the default one.
    void SetScriptScope(const kesto::String& scope) override;
    bool LoadRecords(NameSpace& space, StreamReader& in,
                     std::unordered_map<kesto::String, std::unique_ptr<Type>>& types, TemplateSet& templates);
    // Visiting order of Update and the finishing pass; holds the namespaces alive meanwhile.
    std::vector<std::pair<kesto::String, std::shared_ptr<NameSpace>>> SnapshotNameSpaces() const;
    void FinishInitAll();

    static TamsaFile* s_current;
    static ScriptSetup s_scriptSetup;
    static PSTemplateFactory s_psTemplateFactory;

    kesto::String m_currentNameSpace;
    std::unordered_map<kesto::String, std::unique_ptr<Type>> m_types;
    std::shared_ptr<TemplateSet> m_templates;
    std::unordered_map<kesto::String, std::shared_ptr<NameSpace>> m_nameSpaces;
    NameSpace* m_default = nullptr;
    std::unique_ptr<ScriptHost> m_scriptHost;
    std::uint32_t m_frameStepMs = 0;
};

}  // namespace tamsa
