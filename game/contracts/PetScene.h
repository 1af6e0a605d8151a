#pragma once
// The 3D pet scene shown over the current screen: a pet-scene file (the
// egg's, a pet's) loaded into a namespace of its own and drawn in its own
// render layer after the screen's 2D drawing. The session holds the effects
// subsystem's answer; the null form loads nothing and draws nothing.

#include <string>

namespace game {

class IPetScene {
public:
    virtual ~IPetScene() = default;
    // Loads the file (the one shown before goes) and shows it; false, with
    // nothing shown, when it does not load.
    virtual bool Show(const std::string& fileName) = 0;
    // Unloads the shown file.
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    // Draws the shown scene's layer (its entities tick with the screen particles).
    virtual void Render() = 0;
};

// The null form.
IPetScene& NullPetScene();

}  // namespace game
