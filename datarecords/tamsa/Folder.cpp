#include "datarecords/tamsa/Folder.h"

#include "datarecords/tamsa/Clip.h"
#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/Group.h"
#include "datarecords/tamsa/LoadContext.h"
#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/PSTemplate.h"
#include "datarecords/tamsa/StreamReader.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

namespace {

// Reads one child made by the file's factory; on success it joins the
// folder's vector and the namespace's list, which owns it from then on.
template <class T>
bool ReadChild(LoadContext& context, T* child, std::vector<T*>& mine, TSearchable<T>& all) {
    if (child == nullptr) return context.in.Fail();
    if (!child->Load(context)) {
        delete child;
        return context.in.Fail();
    }
    mine.push_back(child);
    all.Add(child);
    return true;
}

}  // namespace

bool Folder::Load(LoadContext& context) {
    kesto::core::MemTagScope tag("Tamsa_folder");
    StreamReader& in = context.in;
    std::uint16_t count = 0;
    if (!in.U32(m_id) || !in.ReadName(m_name) || !in.U16(count) || !in.CanHold(count, 1)) return false;
    TamsaFile& file = context.file;
    NameSpace& space = context.nameSpace;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t childTag = 0;
        if (!in.U8(childTag)) return false;
        bool ok = true;
        switch (childTag) {
            case 'e':
                ok = LoadEntity(context);
                break;
            case 'f':
                ok = context.Enter() && ReadChild(context, file.CreateFolder(), m_folders, space.folders);
                context.Leave();
                break;
            case 'g':
                ok = ReadChild(context, file.CreateGroup(), m_groups, space.groups);
                break;
            case 'i':
                ok = ReadChild(context, file.CreateClip(), m_clips, space.clips);
                break;
            case 's':
                ok =
                    ReadChild(context, file.CreatePSTemplate(), m_particleTemplates, space.particleTemplates);
                break;
            default:
                break;  // the tag byte alone
        }
        if (!ok) return false;
    }
    return true;
}

bool Folder::LoadEntity(LoadContext& context) {
    std::uint32_t templateId = 0;
    if (!context.in.U32(templateId)) return false;
    const Template* entityTemplate = context.templates.FindById(templateId);
    Entity* entity = context.file.CreateEntity(entityTemplate);
    if (entity != nullptr) return ReadChild(context, entity, m_entities, context.nameSpace.entities);
    // An entity the factory does not make is still read, so the stream stays in step, and dropped.
    Entity plain(entityTemplate);
    return plain.Load(context);
}

}  // namespace tamsa
