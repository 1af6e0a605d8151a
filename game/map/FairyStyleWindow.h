#pragma once
// How a fashion house opens the fairy style window, which lives with the
// windows above the map: they register the opener; without one nothing opens.

#include <functional>

namespace game {

// Opens the fairy style window when an opener is registered.
void OpenFairyStyleWindow();
// `opener` answers from now on; an empty one restores the null form.
void SetFairyStyleOpener(std::function<void()> opener);

}  // namespace game
