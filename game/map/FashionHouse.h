#pragma once
// CFashionHouse ("FFHE"): the house that gives access to the fairy styles.
// It is built, produces and is collected like every house; a tap while it
// produces opens the fairy style window (after the camera moved to it), and
// so does a tap on a ready one outside the collecting stages. Every fashion
// house counts itself in the fairy manager; the last one deleted sets the
// blond share back to 0 there. A minigame fashion house opens the launcher.

#include "game/map/House.h"

class CFashionHouseTemplateEntity;

namespace game {

class CFashionHouse : public CHouse {
public:
    static constexpr int kCameraScrollMs = 500;

    // Counted by the fairy manager from here until it is deleted from the
    // town or goes with its map.
    CFashionHouse(const CMapElementEntity& record, CGameMap* map);
    ~CFashionHouse() override;

    // Registers the fashion house's maker with the element factory ("FFHE").
    static bool Register();

    void OnDefaultClick(EEventScheduling stage) override;
    // The house's removal, then the fairy manager's for the house.
    void OnDeleted() override;

    // Scrolls the camera to the house and opens the fairy style window.
    void OpenStyleWindow();
    // Null when the record's template is no fashion house template.
    const CFashionHouseTemplateEntity* GetFashionTemplate() const;

private:
    void OpenMinigameLauncher();
    bool m_counted = true;
};

}  // namespace game
