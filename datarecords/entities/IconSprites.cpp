#include "datarecords/entities/IconSprites.h"

#include "datarecords/entities/EntityText.h"

namespace {
IIconSpriteFactory* g_iconFactory = nullptr;
}  // namespace

void CGameUtils::SetIconSpriteFactory(IIconSpriteFactory* factory) { g_iconFactory = factory; }

SpritePlayer* CGameUtils::AllocateIcon(const std::string& sprite, const std::string& folder, int animation) {
    if (sprite.empty() || g_iconFactory == nullptr) return nullptr;
    return g_iconFactory->CreateLoopingIcon(folder, ToBinarySpritePath(sprite), animation);
}
