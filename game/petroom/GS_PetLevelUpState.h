#pragma once
// GS_PetLevelUpState: the short state over the pet screen that announces the
// pet's new level with CPetLevelUpPopupGui: the level's picture and the
// icons of the toys, then the foods, that need exactly this level (the popup
// shows five at most). The first resume builds the popup, the first update
// after the push shows it; a suspend takes it off the stack and a later
// resume puts the same popup back at once. Continue refreshes the available quests
// and pops the state (deferred). It credits nothing: the pet data already
// has the level. The pet data outlives the state.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/states/InputGameState.h"

namespace game {

class CPetData;
class CPetLevelUpPopupGui;
class SpritePlayer;

class GS_PetLevelUpState : public InputGameState {
public:
    static constexpr const char* kLevelUpHeaderKey = "STR_POP_LEVEL_UP_HEADER";
    static constexpr const char* kHatchedHeaderKey = "STR_PETS_HATCHED_HEADER";
    static constexpr const char* kLevelUpBodyKey = "STR_POP_LEVEL_UP_BODY";
    static constexpr const char* kHatchedBodyKey = "STR_PETS_HATCHED_BODY";
    // The popup's header and body text keys for a pet at `level`.
    static const char* HeaderKey(int level);
    static const char* BodyKey(int level);

    explicit GS_PetLevelUpState(CPetData& pet);
    ~GS_PetLevelUpState() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }

    // The popup's continue: the quests, then a deferred pop (once).
    void OnPopupClosed();

    int GetLevel() const { return m_level; }
    bool IsShown() const { return m_shown; }
    // How many items the level makes available (all of them, not only the five shown).
    int GetItemCount() const { return static_cast<int>(m_icons.size()); }
    CPetLevelUpPopupGui* GetPopup() const { return m_popup.get(); }
    const SpritePlayer* GetPicture() const { return m_picture.get(); }
    const std::vector<std::unique_ptr<SpritePlayer>>& GetIcons() const { return m_icons; }
    // The items of the icons, in the same order.
    const std::vector<int>& GetItemIds() const { return m_itemIds; }

private:
    void RemovePopup();

    std::unique_ptr<CPetLevelUpPopupGui> m_popup;
    int m_level;
    std::int32_t m_showDelay = 0;
    bool m_shown = false;
    bool m_closing = false;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    std::vector<int> m_itemIds;
    std::unique_ptr<SpritePlayer> m_picture;
};

}  // namespace game
