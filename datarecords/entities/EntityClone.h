#pragma once
// CloneEntity: a new entity of the same tag with a copy of every field of
// its type's field table, nested entities and entity lists cloned in turn.
// It serves every type of the schema, also those no game class knows.

#include <memory>

class CEntity;

// Null for an entity whose tag no type has, or nested deeper than records
// may be (then nothing is allocated that outlives the call).
std::unique_ptr<CEntity> CloneEntity(const CEntity& entity);
