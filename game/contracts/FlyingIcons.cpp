#include "game/contracts/FlyingIcons.h"

namespace game {

namespace {

class NoIcons : public IFlyingIconManager {
public:
    void AddIcons(int /*amount*/, int /*kind*/, const kesto::core::Vector2f& /*start*/,
                  bool /*progressCounter*/, bool /*tracking*/) override {}
    void AddItemIcon(const kesto::core::Vector2f& /*start*/, int /*itemTemplateId*/, int /*count*/,
                     bool /*flag*/) override {}
};

}  // namespace

IFlyingIconManager& NullFlyingIcons() {
    static NoIcons icons;
    return icons;
}

}  // namespace game
