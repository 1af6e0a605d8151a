/*
 * Holds one shared pointer to the installed icon services and creates icons through it. The
 * pointer is not owned, so the services must be removed with null before they are destroyed.
 */
#include "datarecords/entities/IconSprites.h"

#include "datarecords/entities/EntityText.h"

namespace {
IIconServices* g_iconServices = nullptr;
}  // namespace

void CGameUtils::SetIconServices(IIconServices* services) {
    g_iconServices = services;
}

IIconServices* CGameUtils::GetIconServices() {
    return g_iconServices;
}

std::unique_ptr<IIconSprite> CGameUtils::AllocateIcon(const std::string& sprite, const std::string& folder,
                                                      int animation) {
    if (sprite.empty() || g_iconServices == nullptr) return nullptr;
    return g_iconServices->CreateLoopingIcon(folder, ToBinarySpritePath(sprite), animation);
}
