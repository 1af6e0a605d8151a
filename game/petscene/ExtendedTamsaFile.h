#pragma once
// The game's scene file class: its entities are the game's scene classes,
// chosen by template name without letter case ("deco", "material",
// "renderpass", "ParticleSystem"); any other template gives a plain entity.
// The screen particle manager keeps one; the pet scene and the toys load
// into it.

#include "datarecords/tamsa/TamsaFile.h"

namespace game {

class ExtendedTamsaFile : public tamsa::TamsaFile {
public:
    tamsa::Entity* CreateEntity(const tamsa::Template* entityTemplate) override;
};

}  // namespace game
