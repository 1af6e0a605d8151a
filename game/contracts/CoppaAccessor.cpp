/*
 * Supplies one shared, constant accessor that reports no limit; it holds no state to change.
 */
#include "game/contracts/CoppaAccessor.h"

namespace game {

namespace {

class NotLimited : public ICoppaAccessor {
public:
    bool IsCoppaLimited() const override { return false; }
};

}  // namespace

const ICoppaAccessor& NullCoppaAccessor() {
    static const NotLimited accessor;
    return accessor;
}

}  // namespace game
