#pragma once
// Icons of entities: a looping sprite player of an entity's picture. The
// sprite player belongs to the game's framework services, which install the
// factory that makes them; the data layer only names the picture.

#include <string>

#include "datarecords/entities/types/CTemplateEntity.h"

class SpritePlayer;

// Makes the game's sprite players; installed by the game (tests install fakes).
class IIconSpriteFactory {
public:
    virtual ~IIconSpriteFactory() = default;
    // A new sprite player of `file` opened from resource group `folder`,
    // playing `animation` looping; the caller owns it. Null on failure.
    virtual SpritePlayer* CreateLoopingIcon(const std::string& folder, const std::string& file, int animation) = 0;
};

// The animation number operation of each entity class with a picture.
inline int GetIconAnimationNumber(const CTemplateEntity& entity) { return ParseEntityIdString(entity); }

class CGameUtils {
public:
    // Installs the factory (not owned); null removes it.
    static void SetIconSpriteFactory(IIconSpriteFactory* factory);

    // The entity's picture as a new sprite player, or null when the entity has
    // no picture (an empty Sprite) or no factory is installed. Works for every
    // class with Sprite, SpriteFolder and an animation number operation.
    template <class TEntity>
    static SpritePlayer* AllocateIconSpritePlayerFromEntity(const TEntity& entity) {
        return AllocateIcon(entity.GetSprite(), entity.GetSpriteFolder(), GetIconAnimationNumber(entity));
    }

private:
    static SpritePlayer* AllocateIcon(const std::string& sprite, const std::string& folder, int animation);
};
