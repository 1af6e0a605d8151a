#pragma once
// The frog-pond lottery's entry screen over the town: GS_Pond (a sub-state
// of the town state) and its full-screen window PondGui with the free,
// silver and golden ponds, each with a looping prize preview. The free pond
// waits out the giver's cooldown; a paid pond costs the minigame template's
// price in rubies (the not-enough-rubies popup offers the rubies shop). A
// pond tapped starts one play (GS_Lottery) on top of the town's sub-states;
// its end brings the selection back. LotteryPondScreens() is the game's
// answer to the session's minigame screens. Main thread only.

#include <array>
#include <functional>
#include <memory>

#include "game/contracts/MinigameScreens.h"
#include "game/gui/Gui.h"
#include "game/minigames/pond/PlayWindows.h"
#include "game/states/InputGameState.h"
#include "game/states/TownBars.h"

class CMiniGameTemplateEntity;

namespace game {

class CWorkerMinigameGiver;
struct Session;

namespace Lottery {
class IPondSounds;
class PrizePresentation;
}  // namespace Lottery

class PondGui : public CGui {
public:
    static constexpr int kLayout = 47;
    static constexpr int kBackground = 0, kFirstMarker = 13, kClose = 16, kFirstFreeZone = 17,
                         kFirstSilverZone = 22, kFirstGoldenZone = 26, kLastGoldenZone = 29, kTitle = 30,
                         kDescription = 31, kFreeState = 32, kFreeStateCjk = 33, kSilverPrice = 34,
                         kGoldenPrice = 35, kGoldenPreview = 36, kSilverPreview = 37, kFreePreview = 38;
    static constexpr int kSpriteSlot = 28, kPortraitSlot = 29;
    static constexpr int kStartEvent = 36205;
    static constexpr const char* kTitleKey = "STR_UI_LOTTERY_NAME";
    static constexpr const char* kDescriptionKey = "STR_UI_LOTTERY_DESC";
    static constexpr const char* kFreeKey = "STR_UI_SHOP_FREE";

    using BuyCallback = std::function<void(int price)>;

    PondGui(Session& session, CWorkerMinigameGiver& giver, std::function<void()> close, BuyCallback buy,
            int preferredPrizeId, int trackingLocation, Lottery::IPondSounds& sounds);
    ~PondGui() override;

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // Marker 13, 14 or 15 for pond kind 0, 1 or 2; any other kind none.
    void SetHighlightedPond(int pondKind);
    void StartLottery(int pondKind, int price);

    // Seconds until the free pond can be played; 0 when it can.
    int GetFreePondWait() const { return m_freeWait; }
    // The rubies of a paid pond (1 silver, 2 golden); 0 without a price.
    int GetPrice(int pondKind) const;
    bool IsMarkerShown(int pondKind) const;
    // Free, silver, golden; null while the window is off the stack.
    Lottery::PrizePresentation* GetPreview(int pondKind) const;
    const std::string& GetFreeStateText() const { return m_freeText; }

private:
    void ComputeWait();

    Session& m_session;
    std::function<void()> m_close;
    CWorkerMinigameGiver& m_giver;
    const CMiniGameTemplateEntity* m_template = nullptr;
    int m_freeWait = 0;
    int m_preferredPrizeId;
    int m_trackingLocation;
    Lottery::IPondSounds& m_sounds;
    std::array<std::unique_ptr<Lottery::PrizePresentation>, 3> m_previews;
    BuyCallback m_buy;
    std::string m_freeText;
};

class GS_Pond : public InputGameState {
public:
    static constexpr int kRubyShop = 1025, kNoMoneyOrigin = 30507, kReturnOrigin = 25084;

    // `giver` (the pond's, on the town map) outlives the state.
    GS_Pond(Session& session, CWorkerMinigameGiver& giver, int preferredPrizeId, int trackingLocation,
            int highlightedPond, Lottery::IPondSounds& sounds);
    ~GS_Pond() override;

    // False while a pond selection exists.
    static bool CanOpen() { return !s_open; }

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}
    // Closing reopens the shop on this category.
    void SetReturnCategory(int category) { m_returnCategory = category; }
    void Close();
    void OnNotEnoughRubies(int price);

    PondGui& GetWindow() const { return *m_window; }
    int GetHighlightedPond() const { return m_highlighted; }

private:
    static inline bool s_open = false;

    Session& m_session;
    Lottery::IPondSounds& m_sounds;
    std::unique_ptr<PondGui> m_window;
    int m_returnCategory = -1;
    TownBars m_bars;
    int m_highlighted;
};

// The pond selection over the current town state, with the game's sounds.
IMinigameScreens& LotteryPondScreens();

}  // namespace game
