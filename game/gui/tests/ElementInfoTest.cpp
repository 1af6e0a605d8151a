// The element information window on its shipped layout, over a town map
// with busy elements whose progress record the tests set: where it places
// itself, when it closes, the completion for rubies and its popups, an
// element that goes while the window is held, and a second element taking
// the window over.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/ElementInfoGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/player/Player.h"
#include "game/prices/MarketPricing.h"

namespace {

using game::CElementInfoGUI;
using game::GUIStack;
using Point = kesto::core::TVector2D<float>;

constexpr int kTemplate = 2003;
constexpr int kElementInfoTrackingId = 71, kTrackingType = 5;

const char* const kElementInfoTexts =
    "STR_PROD_COTTAGE#$#Cottage\n#$#STR_UI_READY_IN#$#Ready in\n#$#STR_UI_COMPLETE#$#Complete\n#$#"
    "STR_UI_READY_VISITORS#$#%d missing, %d here\n#$#STR_POPUP_CONFIRM_RUBY#$#For 1 ruby?\n#$#"
    "STR_POPUP_CONFIRM_RUBIES#$#For %d rubies?\n#$#STR_BUT_YES#$#Yes\n#$#STR_BUT_NO#$#No\n#$#"
    "STR_POP_NO_CASH_TITLE#$#No rubies\n#$#STR_POP_NO_CASH#$#Buy rubies?\n";

// A building whose running timer the test sets; the boost ends it.
class BusyElement : public game::CMapElement {
public:
    BusyElement(const CMapElementEntity& record, game::CGameMap* map) : CMapElement(record, map) {}
    _ProgressInfo GetProgressInfo() const override { return info; }
    void CashBoost() override {
        ++boosts;
        info.remaining = 0;
    }
    // A timer of `totalSeconds` with `leftSeconds` left, priced by the market.
    void Timer(int totalSeconds, int leftSeconds) {
        info.visitors = false;
        info.timed = true;
        info.total = totalSeconds * 1000;
        info.remaining = leftSeconds * 1000;
        info.skipCost = CMarketPricing::GetSkipCost(leftSeconds);
    }
    _ProgressInfo info;
    int boosts = 0;
};

struct ElementInfoTracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return true; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.push_back(id);
        last = values;
    }
    std::vector<int> events;
    std::vector<std::int64_t> last;
};

class ElementInfoTest : public guitest::TownWindowTest {
protected:
    ElementInfoTest() { m_texts = kElementInfoTexts; }
    void SetUp() override {
        TownWindowTest::SetUp();
        AddLayoutsUpTo(game::CPopupGui::kLayout, {CElementInfoGUI::kLayout, game::CPortraitPopupGui::kLayout,
                                                  game::CPopupGui::kLayout});
        auto cottage = std::make_shared<CTemplateEntity>();
        cottage->SetId(kTemplate);
        cottage->SetTextId("STR_PROD_COTTAGE");
        cottage->SetTrackingItemId(kElementInfoTrackingId);
        cottage->SetTrackingItemType(kTrackingType);
        CTemplateManager::CreateInstance()->Insert(kTemplate, cottage);
        m_map = MakeTownMap(m_session);
        m_player = std::make_unique<CPlayer>();
        m_player->GetRecord().SetRubies(5);
    }
    // A busy element with `id` standing at screen point (x, y).
    BusyElement& Add(int id, float x, float y) {
        CMapElementEntity record;
        record.SetElementId(id);
        record.SetTemplateId(kTemplate);
        auto* element = static_cast<BusyElement*>(
            m_map->AddElement(std::make_unique<BusyElement>(record, m_map.get()), false));
        // Where the map draws it: the renderer's origin plus the position.
        const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
        element->SetPosition((x - iso.GetOriginX()) / iso.GetZoom(), (y - iso.GetOriginY()) / iso.GetZoom());
        element->Timer(601, 601);
        return *element;
    }
    CElementInfoGUI* Open(BusyElement& element) {
        CElementInfoGUI::ShowFor(m_session, element);
        return CElementInfoGUI::GetCurrent();
    }
    // A point of the panel area, inside it.
    Point InPanel() {
        float r[4];
        EXPECT_TRUE(Layout(CElementInfoGUI::kLayout).GetElementRect(CElementInfoGUI::kPanelArea, r));
        return {r[0] + 10.0f, r[1] + 10.0f};
    }
    // Opened on `element`, faded in, a finger on its panel (touch 3).
    CElementInfoGUI* OpenHeld(BusyElement& element) {
        CElementInfoGUI* window = Open(element);
        Steps(10);
        const Point panel = InPanel();
        m_game->TouchBegin(3, panel.x, panel.y);
        Step();
        EXPECT_TRUE(window->IsHeld());
        return window;
    }
    void Release() {
        const Point panel = InPanel();
        m_game->TouchEnd(3, panel.x, panel.y);
    }
    int InfoWindowsOnStack() const {
        int n = 0;
        for (const game::CGui* w : GUIStack::GetInstance()->GetWindows())
            n += w->GetLayoutIndex() == CElementInfoGUI::kLayout ? 1 : 0;
        return n;
    }

    ElementInfoTracking m_tracking;
    game::Session m_session{.fontText = m_fonts, .popupServices = m_tracking};
};

TEST_F(ElementInfoTest, PlacesItselfBesideItsElementWithTheFrameOfItsSide) {
    // The panel area is 260 x 200; an element without its sprite is a point.
    const struct {
        float x, y;
        bool priced;
        float originX, originY;
        int frame;
        bool panelComplete;
    } cases[] = {
        {300, 400, true, 300, 200, 0, true},   // above, on the right
        {900, 400, true, 640, 200, 1, true},   // no room on the right: on the left
        {300, 100, true, 300, 100, 2, true},   // no room above: below
        {900, 100, true, 640, 100, 3, true},   // top-right corner
        {950, 630, true, 690, 430, 1, true},   // kept inside the screen
        {300, 400, false, 300, 300, 0, false}  // no price: 100 lower, the plain panel
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        BusyElement& element = Add(++id, c.x, c.y);
        if (!c.priced) {
            element.Timer(601, 0);
            element.info.remaining = 500;  // under a second: no price
        }
        CElementInfoGUI* window = Open(element);
        ASSERT_NE(window, nullptr);
        Step();
        game::GUILayout& layout = Layout(CElementInfoGUI::kLayout);
        EXPECT_EQ(layout.GetOffsetX(), c.originX);
        EXPECT_EQ(layout.GetOffsetY(), c.originY);
        EXPECT_EQ(layout.GetElementFrame(CElementInfoGUI::kPanelComplete), c.frame);
        Step();  // the visibility the overlay set
        EXPECT_EQ(layout.GetWord(CElementInfoGUI::kPanelComplete, game::layout_word::kSpriteVisible) != 0,
                  c.panelComplete);
        EXPECT_EQ(layout.GetWord(CElementInfoGUI::kPanel, game::layout_word::kSpriteVisible) != 0,
                  !c.panelComplete);
        EXPECT_EQ(layout.IsElementEnabled(CElementInfoGUI::kCompleteZone), c.priced);
        window->Dismiss();
        Step();
        EXPECT_FALSE(IsOpen(window));
        EXPECT_FALSE(element.IsInfoWindowOpen());
    }
}

TEST_F(ElementInfoTest, ShowsTheNameTheTimeLeftAndThePrice) {
    BusyElement& element = Add(7, 300, 400);
    Open(element);
    Step();
    const std::vector<std::string> texts = DrawnTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "Complete", "Cottage", "Ready in", "00:10:01"}));
    // Visitors mode: the missing ones, then those so far.
    element.info = {};
    element.info.visitors = true;
    element.info.total = 8;
    element.info.remaining = 3;
    element.info.skipCost = 0;
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"Cottage", "5 missing, 3 here"}));
}

TEST_F(ElementInfoTest, ClosesAfterFiveSecondsUntouchedAndHoldsWhileTouched) {
    BusyElement& element = Add(7, 300, 400);
    CElementInfoGUI* window = Open(element);
    // 17 ms steps: 5001 ms are reached at the 295th.
    Steps(294);
    ASSERT_TRUE(IsOpen(window));
    Step();
    Step();
    EXPECT_FALSE(IsOpen(window));
    EXPECT_FALSE(element.IsInfoWindowOpen());

    window = Open(element);
    Steps(100);
    const Point panel = InPanel();
    m_game->TouchBegin(3, panel.x, panel.y);
    Steps(600);  // ten seconds held
    ASSERT_TRUE(IsOpen(window));
    EXPECT_TRUE(window->IsHeld());
    // A tap outside while held does not close it.
    m_game->Tap(4, 20.0f, 20.0f);
    Steps(2);
    ASSERT_TRUE(IsOpen(window));
    m_game->TouchEnd(3, panel.x, panel.y);
    Step();
    EXPECT_EQ(window->GetAutoCloseTimer(), 101u * 17u) << "the timer goes on from where it stopped";
    Steps(193);
    ASSERT_TRUE(IsOpen(window));
    Steps(2);
    EXPECT_FALSE(IsOpen(window));
}

TEST_F(ElementInfoTest, ClosesOnFullProgressAndOnATapOutside) {
    BusyElement& element = Add(7, 300, 400);
    CElementInfoGUI* window = Open(element);
    Steps(3);
    element.info.remaining = 0;
    Steps(2);
    EXPECT_FALSE(IsOpen(window));
    EXPECT_EQ(CElementInfoGUI::GetCurrent(), nullptr);

    element.Timer(601, 300);
    window = Open(element);
    Steps(3);
    m_game->Tap(4, 20.0f, 20.0f);
    Steps(2);
    EXPECT_FALSE(IsOpen(window));
}

TEST_F(ElementInfoTest, CompletesForRubiesOnceAfterTheConfirmation) {
    // Rubies, seconds left: the price quoted, the popup the button opens.
    const struct {
        int rubies, left;
        const char* text;  // null: the not-enough-rubies popup
    } cases[] = {
        {5, 601, "For 2 rubies?"}, {2, 601, "For 2 rubies?"}, {1, 600, "For 1 ruby?"}, {1, 601, nullptr}};
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rubies) + " rubies, " + std::to_string(c.left) + " s");
        m_player->GetRecord().SetRubies(c.rubies);
        m_tracking.events.clear();
        BusyElement& element = Add(++id, 300, 400);
        element.Timer(3600, c.left);
        CElementInfoGUI* window = Open(element);
        Steps(10);
        TapElement(CElementInfoGUI::kLayout, CElementInfoGUI::kCompleteZone);
        EXPECT_FALSE(window->IsHeld());
        game::CGui* popup = GUIStack::GetInstance()->GetWindows().back();
        ASSERT_NE(popup, window);
        if (c.text == nullptr) {
            EXPECT_EQ(popup->GetLayoutIndex(), game::CPortraitPopupGui::kLayout);
            EXPECT_EQ(m_player->GetMoney(1), c.rubies);
            window->Dismiss();
            Steps(2);
            EXPECT_FALSE(GUIStack::GetInstance()->Contains(popup)) << "the popup goes with the window";
            continue;
        }
        ASSERT_EQ(popup->GetLayoutIndex(), game::CPopupGui::kLayout);
        EXPECT_EQ(static_cast<game::CPopupGui*>(popup)->GetText(), c.text);
        Steps(10);
        TapElement(game::CPopupGui::kLayout, game::CPopupGui::kSecondZone);  // yes
        Step();
        const int price = CMarketPricing::GetSkipCost(c.left);
        EXPECT_EQ(m_player->GetMoney(1), c.rubies - price);
        EXPECT_EQ(element.boosts, 1);
        EXPECT_FALSE(IsOpen(window));
        ASSERT_EQ(m_tracking.events, (std::vector<int>{CElementInfoGUI::kCompleteEvent}));
        EXPECT_EQ(m_tracking.last,
                  (std::vector<std::int64_t>{c.rubies - price, kElementInfoTrackingId, kTrackingType, price,
                                             game::GetTrackingLevelValue()}));
    }
    // A yes that arrives after the dismissal acts on nothing.
    m_player->GetRecord().SetRubies(5);
    BusyElement& element = Add(40, 300, 400);
    CElementInfoGUI* window = Open(element);
    Step();
    window->Dismiss();
    window->CompleteWithRubies();
    EXPECT_EQ(m_player->GetMoney(1), 5);
    EXPECT_EQ(element.boosts, 0);
    Step();
}

TEST_F(ElementInfoTest, AnElementThatGoesWhileTheWindowIsHeldIsDropped) {
    BusyElement& element = Add(7, 300, 400);
    CElementInfoGUI* window = OpenHeld(element);
    m_map->RemoveElement(&element, true);
    Steps(3);
    EXPECT_FALSE(IsOpen(window));
    Release();
    Steps(2);
}

TEST_F(ElementInfoTest, ASecondElementTakesTheHeldWindowOver) {
    BusyElement& first = Add(7, 300, 400);
    BusyElement& second = Add(8, 600, 500);
    CElementInfoGUI* window = OpenHeld(first);
    // Held, the outside press that reached the second element left it current.
    CElementInfoGUI::ShowFor(m_session, second);
    EXPECT_EQ(CElementInfoGUI::GetCurrent(), window);
    EXPECT_EQ(window->GetElementId(), 8);
    EXPECT_FALSE(first.IsInfoWindowOpen());
    EXPECT_TRUE(second.IsInfoWindowOpen());
    EXPECT_EQ(InfoWindowsOnStack(), 1);
    // The element that shows it opens nothing more.
    CElementInfoGUI::ShowFor(m_session, second);
    EXPECT_EQ(InfoWindowsOnStack(), 1);
    Release();
    window->Dismiss();
    Steps(2);
    EXPECT_EQ(InfoWindowsOnStack(), 0);
}

}  // namespace
