#include "game/pets/PetServices.h"

namespace game {

void NullPetServices::CreatePetNotificationManager() {}
void NullPetServices::DestroyPetNotificationManager() {}

}  // namespace game
