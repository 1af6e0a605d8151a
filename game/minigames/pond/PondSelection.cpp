/*
 * Runs the pond selection from opening to the start of a play. PondScreens checks the giver and
 * pushes a GS_Pond on the town, which owns the PondGui and puts it on or off the window stack as
 * it is resumed or suspended. A tapped pond either leads to StartLottery, which suspends the
 * current sub-state and pushes a GS_Lottery, or to the no-money popup, whose callback returns to
 * GS_Pond to open the rubies shop. The shared s_open flag, set in GS_Pond's constructor and
 * cleared in its destructor, keeps a second selection from opening meanwhile.
 */
#include "game/minigames/pond/PondSelection.h"

#include <string>
#include <utility>

#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/gen/CMinigameWorkerEntity.h"
#include "game/actors/MinigameGiver.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/minigames/lottery/LotteryPrizes.h"
#include "game/minigames/lottery/PondSounds.h"
#include "game/minigames/lottery/PrizePresentation.h"
#include "game/minigames/pond/LotteryPlay.h"
#include "game/minigames/pond/PlayWindows.h"
#include "game/player/Player.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"

namespace game {

namespace {

// The element's type decides how it is shown or hidden: a layout word for types 0 and 3, the
// button call for type 5. Other types and missing elements are left as they are.
void SetMarkerShown(GUILayout& layout, int element, bool shown) {
    if (!layout.IsElement(element)) return;
    switch (layout.GetType(element)) {
        case 0:
            layout.SetWord(element, layout_word::kSpriteVisible, shown ? 1 : 0);
            break;
        case 3:
            layout.SetWord(element, layout_word::kTextResetColour, shown ? 1 : 0);
            break;
        case 5:
            layout.SetButtonVisible(element, shown);
            break;
        default:
            break;
    }
}

}  // namespace

PondGui::PondGui(Session& session, CWorkerMinigameGiver& giver, std::function<void()> close, BuyCallback buy,
                 int preferredPrizeId, int trackingLocation, Lottery::IPondSounds& sounds)
    : CGui(kLayout, true, true, true, 2),
      m_session(session),
      m_close(std::move(close)),
      m_giver(giver),
      m_preferredPrizeId(preferredPrizeId),
      m_trackingLocation(trackingLocation),
      m_sounds(sounds),
      m_buy(std::move(buy)) {
    SetOwnership(WindowOwnership::kOwner);
    SetCoversScreen(true);
    if (const CMinigameManager* games = CMinigameManager::GetInstance()) {
        const auto entity = games->GetItemById(giver.GetTemplate().GetMinigameTemplateId());
        m_template = entity.get();
    }
    // Computed here too, so that the wait and its text are valid before the first Update.
    ComputeWait();
}

// Defined here because the header only declares PrizePresentation, and the unique_ptr members need
// the complete type to delete it.
PondGui::~PondGui() = default;

// Paid ponds 1 and 2 read entries 0 and 1 of the template's list, so silver takes the first price
// and golden the second. The free pond, a missing template and a list that is too short all give
// 0.
int PondGui::GetPrice(int pondKind) const {
    if (m_template == nullptr || pondKind < 1 || pondKind > 2) return 0;
    const auto& prices = m_template->m_intList1;
    const auto index = static_cast<std::size_t>(pondKind - 1);
    return index < prices.size() ? prices[index] : 0;
}

bool PondGui::IsMarkerShown(int pondKind) const {
    const GUILayout* layout = GetLayout();
    const int element = kFirstMarker + pondKind;
    // The range test stands before GetWord, so an element outside the three markers is never
    // looked up. Kind 2 reads element 13 + 2 = 15.
    return layout != nullptr && pondKind >= 0 && pondKind < 3 &&
           layout->GetWord(element, layout_word::kSpriteVisible) != 0;
}

Lottery::PrizePresentation* PondGui::GetPreview(int pondKind) const {
    return pondKind >= 0 && pondKind < 3 ? m_previews[static_cast<std::size_t>(pondKind)].get() : nullptr;
}

void PondGui::Show() {
    CGui::Show();
    // Shown at once: one step of the fade is left.
    SetFadeTime(kFadeMillis - 1);
    if (GUILayout* layout = GetLayout()) {
        struct Preview {
            int kind;
            int element;
            const char* particles;
        };
        constexpr Preview kPreviews[3] = {
            {Lottery::kGoldenPond, kGoldenPreview, "PS026 stars"},
            {Lottery::kSilverPond, kSilverPreview, "PS027 stars_small"},
            {Lottery::kFreePond, kFreePreview, ""},
        };
        // Previews are built on each showing and dropped in OnClose, which is why the constructor
        // keeps the preferred prize id. The array is indexed by pond kind, not by the order of
        // this table.
        for (const Preview& p : kPreviews) {
            float r[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            layout->GetElementRect(p.element, r);
            // The element rectangle is x, y, width, height, while Rectf takes two corners: x 100
            // with width 80 becomes left 100, right 180.
            m_previews[static_cast<std::size_t>(p.kind)] = std::make_unique<Lottery::PrizePresentation>(
                kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout->GetScale(), p.kind,
                p.particles, m_preferredPrizeId, m_sounds);
        }
    }
    // The stops must come before the two Play calls, or StopAll would also end the sounds just
    // started.
    m_sounds.StopMusic(200);
    m_sounds.StopAll(0.2f);
    m_sounds.Play("sfx_bubble_opens.mpc", false);
    m_sounds.Play("sfx_amb_choose_pond.mpc", true);
}

void PondGui::OnClose() {
    CGui::OnClose();
    // GetPreview returns null from here on, and Update and RenderOverlay skip a null preview.
    for (auto& preview : m_previews) preview.reset();
}

// The wait is the last play's time plus the cooldown in seconds, minus the game time. With a last
// play at 1000 and a cooldown of 3600 seconds, time 4000 leaves 600, and from 4600 on the result
// is 0. The sum is made in 64 bits so that large times do not overflow before the subtraction.
void PondGui::ComputeWait() {
    const std::int64_t last = static_cast<std::int64_t>(m_giver.GetPlays().lastPlayTime);
    const std::int64_t wait = last +
                              static_cast<std::int64_t>(CWorkerMinigameGiver::kCooldownUnitSeconds) *
                                  m_giver.GetTemplate().GetCooldown() -
                              static_cast<std::int64_t>(m_session.clock.GetGameTime());
    m_freeWait = wait < 1 ? 0 : static_cast<int>(wait);
    if (GUILayout* layout = GetLayout(); layout != nullptr && layout->IsElement(kFreeState))
        layout->SetWord(kFreeState, 8, m_freeWait == 0 ? 1 : 0);
    // The same text field holds either the countdown or the word for free, so RenderOverlay can
    // draw it without looking at the wait.
    if (m_freeWait > 0) {
        m_freeText.clear();
        FormatDuration(m_freeWait, m_freeText, ":", false, true);
    } else {
        m_freeText = Lottery::Text(kFreeKey);
    }
}

void PondGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // Done before the previews are stepped, so the free preview starts moving in the same update
    // in which the wait ends.
    ComputeWait();
    for (int kind : {Lottery::kGoldenPond, Lottery::kSilverPond}) {
        if (Lottery::PrizePresentation* preview = GetPreview(kind)) preview->Update(elapsedMs);
    }
    // The free preview stands still during the cooldown; RenderOverlay uses the same test and does
    // not draw it then.
    if (m_freeWait == 0) {
        if (Lottery::PrizePresentation* preview = GetPreview(Lottery::kFreePond)) preview->Update(elapsedMs);
    }
    // Only the lottery's own music may play over the selection.
    if (m_sounds.IsOtherMusicPlaying(GS_Lottery::kMusic)) m_sounds.StopMusic(0);
}

void PondGui::RenderBackground() {
    if (GUILayout* layout = GetLayout(); layout != nullptr && layout->IsElement(kBackground))
        layout->RenderSpriteElement(kBackground, 0.0f, 0.0f, 0xFFFFFFFFu);
}

void PondGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    layout->DrawText(Lottery::Text(kTitleKey), kTitle, 0.0f, 0.0f, false, kWhite);
    layout->DrawText(Lottery::Text(kDescriptionKey), kDescription, 0.0f, 0.0f, false, kWhite);
    const StringMgr* texts = StringMgr::GetInstance();
    // Japanese and Korean draw the free pond's state in an element of their own, 33 instead of 32.
    const bool cjkSlot = texts != nullptr && texts->IsJapaneseOrKorean();
    layout->DrawText(m_freeText, cjkSlot ? kFreeStateCjk : kFreeState, 0.0f, 0.0f, false, kWhite);
    layout->DrawText(std::to_string(GetPrice(Lottery::kSilverPond)), kSilverPrice, 0.0f, 0.0f, false, kWhite);
    layout->DrawText(std::to_string(GetPrice(Lottery::kGoldenPond)), kGoldenPrice, 0.0f, 0.0f, false, kWhite);
    for (int kind : {Lottery::kGoldenPond, Lottery::kSilverPond}) {
        if (Lottery::PrizePresentation* preview = GetPreview(kind)) preview->Draw();
    }
    if (m_freeWait == 0) {
        if (Lottery::PrizePresentation* preview = GetPreview(Lottery::kFreePond)) preview->Draw();
    }
}

// Each pond is covered by a run of button elements: 17 to 21 free, 22 to 25 silver, 26 to 29
// golden. The comparisons depend on these runs being adjacent and in this order, so new zones must
// keep it.
void PondGui::OnButtonClicked(int element) {
    if (element == kClose) {
        if (m_close) m_close();
        // Nothing of the window may be used after the callback, as it runs GS_Pond::Close, which
        // pops the state owning this window.
        return;
    }
    if (element >= kFirstFreeZone && element < kFirstSilverZone) {
        // A tap during the cooldown is swallowed without a popup.
        if (m_freeWait <= 0) StartLottery(Lottery::kFreePond, 0);
        return;
    }
    if (element < kFirstSilverZone || element > kLastGoldenZone) return;
    const int kind = element < kFirstGoldenZone ? Lottery::kSilverPond : Lottery::kGoldenPond;
    const int price = GetPrice(kind);
    // The rubies are only compared here, not taken; StartLottery hands the price on to the play.
    // Holding exactly the price is enough.
    if (m_session.purse.GetMoney(CPlayer::MONEY_RUBIES) >= price) {
        StartLottery(kind, price);
        return;
    }
    if (m_buy) {
        // The lambda captures copies of the callback and the price, so it refers neither to this
        // window nor to locals. The callback itself points at GS_Pond, which must still exist when
        // it runs.
        BuyCallback buy = m_buy;
        CPopupGui::ShowNoMoneyPopup(
            m_session, CPlayer::MONEY_RUBIES, [buy, price] { buy(price); }, {}, false, price, false);
    } else {
        CPopupGui::ShowNoMoneyPopup(m_session, CPlayer::MONEY_RUBIES, {}, {}, false, price, true);
    }
}

void PondGui::SetHighlightedPond(int pondKind) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // All three markers are written each time, so the former one goes out. Kind 1 shows 14 and
    // hides 13 and 15; -1 matches none and hides them all.
    for (int kind = 0; kind < 3; ++kind) SetMarkerShown(*layout, kFirstMarker + kind, kind == pondKind);
}

// Without a town state nothing is started, recorded or tracked.
void PondGui::StartLottery(int pondKind, int price) {
    GS_Shire* town = Lottery::Town(m_session);
    if (town == nullptr) return;
    // When the selection is current, this takes its window off the stack and restores the town's
    // bars before the play comes on top.
    if (GameState* current = town->GetCurrentSubState()) current->SuspendState();
    town->PushSubState(new GS_Lottery(m_session, m_giver, pondKind, price, m_sounds), false, 0, true);
    if (m_template != nullptr) {
        if (CPlayer* player = CPlayer::GetInstance()) player->RecordId(m_template->GetId());
    }
    // The range test protects the table of tracking ids; an unknown kind is reported as 0.
    const std::int64_t pond = pondKind >= 0 && pondKind < 3 ? Lottery::kPondTrackingIds[pondKind] : 0;
    m_session.popupServices.SendTrackingEvent(kStartEvent,
                                              {m_trackingLocation, pond, GetTrackingLevelValue()});
    // The highlight serves for the first choice only: ResumeState does not set it again, so it
    // stays off when the play ends.
    SetHighlightedPond(-1);
}

GS_Pond::GS_Pond(Session& session, CWorkerMinigameGiver& giver, int preferredPrizeId, int trackingLocation,
                 int highlightedPond, Lottery::IPondSounds& sounds)
    : m_session(session), m_sounds(sounds), m_highlighted(highlightedPond) {
    // Both callbacks capture this state, which holds because the state owns the window.
    m_window = std::make_unique<PondGui>(
        session, giver, [this] { Close(); }, [this](int price) { OnNotEnoughRubies(price); },
        preferredPrizeId, trackingLocation, sounds);
    s_open = true;
    if (SpriteMgr* sprites = SpriteMgr::GetInstance()) {
        sprites->LoadSprite(PondGui::kSpriteSlot, kesto::String("ui/pond.bsprite"), kesto::String());
        sprites->LoadSprite(PondGui::kPortraitSlot, kesto::String("population/citizens/portraits2.bsprite"),
                            kesto::String());
    }
    m_window->SetHighlightedPond(m_highlighted);
}

// The window leaves the stack before m_window is freed, or the stack would keep a pointer to a
// deleted window. After a suspend it is already off and the call does nothing.
GS_Pond::~GS_Pond() {
    s_open = false;
    Lottery::HideWindow(m_window.get());
}

void GS_Pond::ResumeState() {
    Lottery::ShowWindow(m_window.get());
    m_bars.Hide(m_session);
}

// Undoes ResumeState in reverse order: the bars come back first, then the window goes.
void GS_Pond::SuspendState() {
    m_bars.Restore(m_session);
    Lottery::HideWindow(m_window.get());
}

void GS_Pond::Close() {
    m_sounds.StopAll(0.0f);
    m_highlighted = -1;
    PopState(true);
    // Only an opening from the shop sets a category; the default of -1 means that closing leads
    // back to the town alone.
    if (m_returnCategory >= 0) {
        if (GS_Shire* town = Lottery::Town(m_session))
            town->PushSubState(new GS_BuyElementState(0, m_returnCategory, 0, kReturnOrigin, 0, false), true,
                               0, false);
    }
}

// Unlike Close, this does not pop the selection; it only suspends it under the rubies shop, which
// receives the missing purchase's price.
void GS_Pond::OnNotEnoughRubies(int price) {
    SuspendState();
    if (GS_Shire* town = Lottery::Town(m_session))
        town->PushSubState(new GS_BuyElementState(0, kRubyShop, 1, kNoMoneyOrigin, price, false), false, 0,
                           true);
}

namespace {

// The three ways of opening differ only in the arguments they give to Push, where -1 stands for no
// highlighted pond and no return category.
class PondScreens final : public IMinigameScreens {
public:
    bool CanOpenPond() const override { return GS_Pond::CanOpen(); }
    void OpenPond(CWorker& giver, int preferredPrizeId, int trackingLocation, int highlightedPond) override {
        Push(giver, preferredPrizeId, trackingLocation, highlightedPond, false, -1);
    }
    bool IsPondOpen() const override { return !GS_Pond::CanOpen(); }
    void OpenPondOver(CWorker& giver, int preferredPrizeId, int trackingLocation) override {
        Push(giver, preferredPrizeId, trackingLocation, -1, true, -1);
    }
    void OpenPondFromShop(CWorker& giver, int trackingLocation, int returnCategory) override {
        Push(giver, -1, trackingLocation, -1, false, returnCategory);
    }

private:
    static void Push(CWorker& giver, int preferredPrizeId, int trackingLocation, int highlightedPond,
                     bool over, int returnCategory) {
        // A giver of another type, or a selection that already exists, makes the request a silent
        // no-op. Each check that can refuse comes before the allocation, so no state is created
        // without being pushed.
        auto* pondGiver = dynamic_cast<CWorkerMinigameGiver*>(&giver);
        if (pondGiver == nullptr || !GS_Pond::CanOpen()) return;
        Session& session = pondGiver->GetSession();
        GS_Shire* town = Lottery::Town(session);
        if (town == nullptr) return;
        auto* pond = new GS_Pond(session, *pondGiver, preferredPrizeId, trackingLocation, highlightedPond,
                                 Lottery::GamePondSounds());
        pond->SetReturnCategory(returnCategory);
        town->PushSubState(pond, true, 0, over);
    }
};

}  // namespace

IMinigameScreens& LotteryPondScreens() {
    // Created on the first call and shared by later ones; it has no data, as the open flag lives
    // in GS_Pond.
    static PondScreens screens;
    return screens;
}

}  // namespace game
