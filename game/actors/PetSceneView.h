#pragma once
// The game's pet scene over the screen (the session's petScene): a pet-scene
// file loaded into its own namespace of the screen particle manager's file,
// its decos and particle effects moved to the render layer "petscene" and
// drawn there by a camera of its own after the screen's 2D drawing. Decos
// and particle entities attached to a deco in the file become its children
// and its carried effects. The entities tick with the screen particles. The
// file's host is the game's (ScreenSceneHost).

#include <memory>
#include <string>

#include "game/contracts/PetScene.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto::scene {
class Camera;
}

namespace game {

class PetActor;

// The game's host of the screen particle manager's scene files: toy files
// load through the particle manager, sounds play through the sound manager,
// the options window mutes the pet, the window switch is the layouts'
// visible flag. One for the process.
PetSceneHost& ScreenSceneHost();

class PetSceneView : public IPetScene {
public:
    static constexpr const char* kLayerName = "petscene";

    PetSceneView();
    ~PetSceneView() override;

    bool Show(const std::string& fileName) override;
    void Hide() override;
    bool IsShown() const override;
    void Render() override;
    bool PlayPetAnimation(const std::string& group, int index, bool loop) override;
    bool GivePetToy(const std::string& toyFile, const std::string& toyName) override;
    void TakePetToy() override;

    // The shown file's pet actor, or null.
    PetActor* GetPetActor() const;

    kesto::scene::Camera* GetCamera() const { return m_camera.get(); }
    const kesto::String& GetNameSpace() const { return m_nameSpace; }

private:
    void SetUpCamera();

    std::unique_ptr<kesto::scene::Camera> m_camera;
    kesto::String m_nameSpace;
    int m_layer = -1;
};

}  // namespace game
