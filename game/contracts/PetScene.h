#pragma once
// The 3D pet scene shown over the current screen: a pet-scene file (the
// egg's, a pet's) loaded into a namespace of its own and drawn in its own
// render layer after the screen's 2D drawing, with the pet actor of that
// file playing its animations and holding its toys. The session holds the
// effects subsystem's answer; the null form loads, plays and draws nothing.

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
    // The shown file's pet actor plays animation `index` of the named group
    // (its sound, its script); false without a pet actor, an unknown group
    // or an index outside it.
    virtual bool PlayPetAnimation(const std::string& group, int index, bool loop) = 0;
    // The pet actor takes the toy of that name from the toy file (the toy it
    // held goes); false without a pet actor or when the file has no such toy.
    virtual bool GivePetToy(const std::string& toyFile, const std::string& toyName) = 0;
    virtual void TakePetToy() = 0;
};

// The null form.
IPetScene& NullPetScene();

}  // namespace game
