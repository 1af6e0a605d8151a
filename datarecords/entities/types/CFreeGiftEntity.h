#pragma once
// "FGFT": a gift the player may send to a friend: an item template, unlocked
// from a player level. The gift keeps the icon of its item once made.

#include <memory>

#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/gen/CFreeGiftGenEntity.h"

class CFreeGiftEntity : public CFreeGiftGenEntity {
public:
    CFreeGiftEntity() = default;
    CFreeGiftEntity(const CFreeGiftEntity&) = delete;
    CFreeGiftEntity& operator=(const CFreeGiftEntity&) = delete;

    // The icon of the item template TemplateId (from the template manager),
    // made on the first call and kept; null, with nothing kept, when the
    // template is unknown or has no picture. The gift keeps ownership.
    IIconSprite* GetIconSpritePlayer();

private:
    std::unique_ptr<IIconSprite> m_icon;
};

// The gift window's order: lower UnlockLevel first.
bool CompareFreeGiftsByUnlockLevel(const CFreeGiftEntity* a, const CFreeGiftEntity* b);
