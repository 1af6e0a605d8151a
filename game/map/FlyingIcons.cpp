/*
 * Gives callers a flying icon manager at any time: the registered one, or a stand-by that drops
 * every icon. The registered pointer is not owned, so it has to be reset with null before its
 * object goes.
 */
#include "game/map/FlyingIcons.h"

namespace game {

namespace {

class NullFlyingIcons : public IFlyingIconManager {
public:
    void AddIcons(int /*amount*/, int /*kind*/, const kesto::core::Vector2f& /*start*/,
                  bool /*progressCounter*/, bool /*tracking*/) override {}
    void AddItemIcon(const kesto::core::Vector2f& /*start*/, int /*itemTemplateId*/, int /*count*/,
                     bool /*flag*/) override {}
};

NullFlyingIcons g_nullIcons;
IFlyingIconManager* g_icons = nullptr;

}  // namespace

IFlyingIconManager& GetFlyingIcons() {
    return g_icons != nullptr ? *g_icons : g_nullIcons;
}

void SetFlyingIcons(IFlyingIconManager* icons) {
    g_icons = icons;
}

}  // namespace game
