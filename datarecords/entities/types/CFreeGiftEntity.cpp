/*
 * Makes a gift's icon on demand and orders gifts by unlock level.
 */
#include "datarecords/entities/types/CFreeGiftEntity.h"

#include "datarecords/entities/TemplateManager.h"

IIconSprite* CFreeGiftEntity::GetIconSpritePlayer() {
    if (m_icon) return m_icon.get();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    std::shared_ptr<CTemplateEntity> item =
        templates != nullptr ? templates->GetItemById(GetTemplateId()) : nullptr;
    if (!item) return nullptr;
    // When no icon can be made, m_icon stays null, so the next call looks the template up and
    // tries again.
    m_icon = CGameUtils::AllocateIconSpritePlayerFromEntity(*item);
    return m_icon.get();
}

// Equal levels compare false both ways, as the standard sorts require.
bool CompareFreeGiftsByUnlockLevel(const CFreeGiftEntity* a, const CFreeGiftEntity* b) {
    return a->GetUnlockLevel() < b->GetUnlockLevel();
}
