/*
 * Building the shared session calls every member's null-form function once.
 */
#include "game/contracts/Session.h"

namespace game {

Session& NullSession() {
    static Session nulls;
    return nulls;
}

}  // namespace game
