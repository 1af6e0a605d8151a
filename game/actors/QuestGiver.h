#pragma once
// CWorkerQuestGiver: the character that brings an active quest into the
// town. It walks like a citizen without a home, but while hidden it hops
// unseen between house doors (or random spots near the origin) until one of
// them is in view of the player's own town, then fades in and strolls on.
// Above its head it carries a marker bubble with the quest's picture, whose
// opacity follows the zoom; a tap on the bubble opens the quest's
// introduction, or says that the quest can no longer be done and drops it.

#include <memory>
#include <string>

#include "game/actors/Residents.h"
#include "game/core/graphics/FrameRectArea.h"

class CQuestStatusEntity;
class CQuestTemplateEntity;

namespace game {

class CWorkerQuestGiver : public CWorkerCitizen {
public:
    // The marker animations of the two constructors, and the frame whose
    // third stored rectangle is the bubble's picture slot.
    static constexpr int kQuestMarker = 121;
    static constexpr int kPlainMarker = 2;
    static constexpr int kSlotFrame = 121;
    static constexpr int kSparkleQuest = 440;
    static constexpr int kMinigameTaskKind = 24;
    // Below this tutorial step, or below this marker alpha, no tap.
    static constexpr int kClickableStep = 7;
    static constexpr int kMinTapAlpha = 6;
    static constexpr const char* kMissedTextKey = "STR_MISSED_DA_TRAIN";
    static constexpr const char* kGiftIcon = "ui/sending_gift.bsprite";
    static constexpr const char* kDebugIcon = "debug.bsprite";

    // A giver of a random look with the quest's own picture (marker 121).
    CWorkerQuestGiver(CGameMap& map, int questId);
    // A giver of the given look (marker 2): quest 0 hands out a gift, -1
    // shows `icon` (or the gift picture), any other the quest's picture.
    CWorkerQuestGiver(CGameMap& map, int questId, std::string spriteFile, std::unique_ptr<SpritePlayer> icon);
    ~CWorkerQuestGiver() override;

    // Puts the quest's giver on the map: the look of its giver template
    // (`giverSprite`, empty for a random look); a quest whose first task is a
    // minigame's goes to that minigame's giver. None for a quest without
    // tasks (logged). The giver or null.
    static CWorkerQuestGiver* Spawn(CGameMap& map, int questId, const std::string& giverSprite);

    bool CanBeClicked() const override;
    bool IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const override;
    // Asked every frame: being seen on screen is what spots the giver.
    bool GetScreenInputs(ScreenInputs&) const override { return false; }
    bool HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin, float zoom) const override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    using CWorker::AmIAssignedToQuest;
    bool AmIAssignedToQuest(int questId) const override;
    void OnPress() override;
    void OnTouch() override { m_pressed = true; }
    void OnLostFocus() override { m_pressed = false; }
    // The quest of the id; none for an id without a template (or -1).
    void SetQuest(int questId) override;
    // Released for its quest: it lets go of it and leaves at the next update.
    void Dismiss() override;
    // Opens the quest: its introduction, its window once seen, or the
    // missed-train popup whose OK drops the quest.
    void Talk();

    // The marker's alpha at a zoom.
    int MarkerAlpha(float zoom) const;
    int GetQuestId() const;
    bool IsPlaced() const { return m_placed; }
    bool HasSparkle() const { return m_sparkle; }
    bool IsGiftGiver() const { return m_giftGiver; }
    bool IsPressed() const { return m_pressed; }
    const SpritePlayer* GetMarker() const { return m_marker.get(); }
    const SpritePlayer* GetIcon() const { return m_icon.get(); }

protected:
    // The marker bubble and the picture in it, for the giver kinds.
    SpritePlayer* GetMarkerPlayer() { return m_marker.get(); }
    SpritePlayer* GetIconPlayer() { return m_icon.get(); }
    const CQuestStatusEntity* Status() const;
    bool CanLeaveTarget() override { return true; }
    void UpdateActivity(int elapsedMs) override;
    // Whether the bubble offers something (it is drawn only then).
    virtual bool IsOffering() const;
    // The town state shows a sub-state (a popup) over the map.
    bool IsCovered() const;
    void SetIcon(std::unique_ptr<SpritePlayer> icon);

private:
    CWorkerQuestGiver(CGameMap& map, int questId, std::string spriteFile, bool countsVisits, int marker);
    // The hidden giver hops to a candidate spot.
    void Place();
    // Spotted in the own town: it fades in and walks; quest 440 unseen
    // draws the camera to it.
    void Appear();
    void RefreshMarkerRect();
    std::unique_ptr<SpritePlayer> QuestIcon() const;

    std::shared_ptr<CQuestTemplateEntity> m_quest;
    kesto::core::Recti m_markerRect = kesto::core::Recti(0, 0, 0, 0);
    FrameRectArea m_markerTouch;
    kesto::core::Vector2f m_markerCentre = kesto::core::Vector2f(0.0f, 0.0f);
    std::unique_ptr<SpritePlayer> m_marker;
    std::unique_ptr<SpritePlayer> m_icon;
    int m_cachedMarkerAnim = -1;
    int m_cachedMarkerFrame = -1;
    bool m_placed = false;
    bool m_sparkle = false;
    float m_uiScale = 1.0f;
    float m_zoomFactor = 1.0f;
    bool m_pressed = false;
    bool m_giftGiver = false;
    // Seen on screen by the last draw while hidden and placed.
    mutable bool m_spotted = false;
};

}  // namespace game
