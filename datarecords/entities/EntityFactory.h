#pragma once
// The entity factory: a fresh entity of the class registered for a type tag,
// and the saved-state entity of a map element made from its map template.
// The data layer keeps no clock: a record stamped with the time of its making
// is given that time by its maker (the game's clock).

#include <cstdint>
#include <memory>

class CEntity;
class CMapElementEntity;
class CTemplateEntity;

// A new entity of the tag's class with its constructor defaults; null for a
// tag no type has (0 included). The caller owns it.
std::unique_ptr<CEntity> CreateEntityByTag(uint32_t tag);
// The same, a message stamped with `gameTimeMs` as its CreationTime.
std::unique_ptr<CEntity> CreateEntityByTag(uint32_t tag, double gameTimeMs);

// The element entity for a newly placed element of `mapTemplate`: the
// element type of the template's tag, its TemplateId set to the template's
// Id and its CreationTime to `gameTime` (game seconds now). Null for a
// template that is not one of the map template types placed on a town map.
std::unique_ptr<CMapElementEntity> CreateMapElementEntity(const CTemplateEntity& mapTemplate,
                                                          int64_t gameTime);
