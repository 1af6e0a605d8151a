// CreateMapElementEntity: which element entity a map template places; the
// stamped form of CreateEntityByTag.

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMessageEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"

namespace {

// Links the type tag a template reports to the tag from which its map entity is created.
struct SElementOfTemplate {
    uint32_t TemplateTag;
    uint32_t ElementTag;
};

// The pairs follow no common spelling rule (PROD gives HOUS, REST gives WORK), so each one is
// written out. A template type without a row here produces no element, and each template tag
// appears once, so row order does not affect the result.
constexpr SElementOfTemplate kElementOfTemplate[] = {
    {MakeEntityTag("PFBT"), MakeEntityTag("PFBE")}, {MakeEntityTag("COMT"), MakeEntityTag("COMM")},
    {MakeEntityTag("CRET"), MakeEntityTag("CREA")}, {MakeEntityTag("DECT"), MakeEntityTag("DECO")},
    {MakeEntityTag("FFHT"), MakeEntityTag("FFHE")}, {MakeEntityTag("JTTT"), MakeEntityTag("JTTE")},
    {MakeEntityTag("MINT"), MakeEntityTag("MINE")}, {MakeEntityTag("PATT"), MakeEntityTag("PATH")},
    {MakeEntityTag("PETB"), MakeEntityTag("PETS")}, {MakeEntityTag("PLAT"), MakeEntityTag("PLAN")},
    {MakeEntityTag("PROD"), MakeEntityTag("HOUS")}, {MakeEntityTag("REST"), MakeEntityTag("WORK")},
    {MakeEntityTag("SPTM"), MakeEntityTag("SPEM")}, {MakeEntityTag("TBBT"), MakeEntityTag("TBBU")},
    {MakeEntityTag("TRET"), MakeEntityTag("TREA")}, {MakeEntityTag("WILT"), MakeEntityTag("WILD")},
    {MakeEntityTag("WONT"), MakeEntityTag("WOND")},
};

}  // namespace

// Creates the entity through the one-argument overload, then stamps the time on message entities
// only; other kinds are returned as created. A null entity passes through unharmed, since
// dynamic_cast of a null pointer yields null.
std::unique_ptr<CEntity> CreateEntityByTag(uint32_t tag, double gameTimeMs) {
    std::unique_ptr<CEntity> entity = CreateEntityByTag(tag);
    if (auto* message = dynamic_cast<CMessageEntity*>(entity.get())) message->SetCreationTime(gameTimeMs);
    return entity;
}

std::unique_ptr<CMapElementEntity> CreateMapElementEntity(const CTemplateEntity& mapTemplate,
                                                          int64_t gameTime) {
    const uint32_t templateTag = mapTemplate.GetType();
    for (const SElementOfTemplate& entry : kElementOfTemplate) {
        if (entry.TemplateTag != templateTag) continue;
        // This is the overload without a time; the creation time is set below through the map
        // element's own setter.
        std::unique_ptr<CEntity> entity = CreateEntityByTag(entry.ElementTag);
        auto* element = dynamic_cast<CMapElementEntity*>(entity.get());
        // Null covers two cases: nothing was created for the tag, or the entity is not a map
        // element. In the second case `entity` still owns the object and frees it on return.
        if (element == nullptr) return nullptr;
        // Ownership is given up only after the cast has succeeded and is taken over by `result` at
        // once, so the object has a single owner when the setters run.
        entity.release();
        std::unique_ptr<CMapElementEntity> result(element);
        result->SetTemplateId(mapTemplate.GetId());
        result->SetCreationTime(static_cast<double>(gameTime));
        return result;
    }
    return nullptr;
}
