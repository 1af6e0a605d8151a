/*
 * Shares one instance of the header's inline default answers, created on first use.
 */
#include "game/contracts/OptionsServices.h"

namespace game {

IOptionsServices& NullOptionsServices() {
    static NoOptionsServices services;
    return services;
}

}  // namespace game
