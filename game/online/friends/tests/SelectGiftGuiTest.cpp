// The gift choice on layout 14 of data/gui, in a headless game whose one
// state drives the window stack: the grid's rows and order on each screen
// class, locked gifts, the column under a touch, choosing, closing, the
// pressed highlight and an empty gift table.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/online/friends/SelectGiftGui.h"
#include "game/online/testing/LayerWindows.h"
#include "game/player/Player.h"

namespace {

using game::sns::CSelectGiftGui;

// Icons that keep the colour they were last given.
struct ColourIcon : IIconSprite {
    // The pointer aims into the map of Icons, whose nodes stay put as further files are added, so
    // a colour written through it can be read by file name after the icon itself is gone. Icons
    // must outlive the icons it makes.
    explicit ColourIcon(std::uint32_t* kept) : colour(kept) {}
    void Update(int) override {}
    void Draw() override {}
    void FitToRect(const SIconRect&, float) override {}
    float GetPosX() const override { return 0.0f; }
    float GetPosY() const override { return 0.0f; }
    void SetPos(float, float) override {}
    void SetColour(std::uint32_t argb) override { *colour = argb; }
    std::uint32_t* colour;
};

struct Icons : IIconServices {
    std::unique_ptr<IIconSprite> CreateLoopingIcon(const std::string&, const std::string& file,
                                                   int) override {
        // The subscript creates the entry, so a file whose icon was made but never coloured reads
        // as 0. Icons of the same file share one entry, and the last colour written wins.
        return std::make_unique<ColourIcon>(&colours[file]);
    }
    float GetUIScale() const override { return 1.0f; }
    void ClipToRows(int, int) override {}
    void ResetClip() override {}
    std::map<std::string, std::uint32_t> colours;
};

// Each test calls UseScreen first, then Open with a table from Gifts. Tests that open several
// windows take each one off the stack before letting go of it, because the stack is handed a raw
// pointer while the fixture keeps the ownership.
class SelectGiftGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGameUtils::SetIconServices(&m_icons);
        CTemplateManager::CreateInstance();
        m_player = std::make_unique<CPlayer>();
        // Level 3 is the threshold for the locked gifts: with levels 1, 3 and 5 only the last
        // stays locked.
        m_player->GetRecord().SetLevel(3);
    }
    void TearDown() override {
        // The window may already be gone (a loop reset it) or already off the stack (it closed
        // itself), so both are checked before removing it.
        if (m_window != nullptr && game::GUIStack::GetInstance()->Contains(m_window.get()))
            game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
        m_windows.reset();
        m_player.reset();
        CTemplateManager::DestroyInstance();
        // The icon services are a member of the fixture, so the global pointer is withdrawn before
        // they are destroyed.
        CGameUtils::SetIconServices(nullptr);
    }
    void UseScreen(float width, float height) {
        // Destroys the earlier headless game before the next one is built; a plain assignment
        // would construct the new one while the old still existed.
        m_windows.reset();
        m_windows = std::make_unique<layerwindows::Windows>(
            m_session, std::initializer_list<int>{CSelectGiftGui::kLayout});
        game::LayoutScreen::SetCurrent(game::LayoutScreen::For(width, height, 1.0f));
    }
    // Gift `id` gives item `id + 100` and needs `level`.
    CSelectGiftGui::Gifts Gifts(const std::vector<int>& levels) {
        // The position in `levels` fixes everything but the level: the third entry becomes gift 2,
        // item 102, sprite "gift102". Repeated calls in one test insert the same item numbers with
        // equal contents.
        CSelectGiftGui::Gifts gifts;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const int item = 100 + static_cast<int>(i);
            auto tmpl = std::make_shared<CTemplateEntity>();
            tmpl->SetId(item);
            tmpl->SetSprite("gift" + std::to_string(item));
            tmpl->SetTextId("STR_GIFT_" + std::to_string(item));
            CTemplateManager::GetInstance()->Insert(item, tmpl);
            auto gift = std::make_shared<CFreeGiftEntity>();
            gift->SetId(static_cast<int>(i));
            gift->SetTemplateId(item);
            gift->SetUnlockLevel(levels[i]);
            gifts.push_back(gift);
        }
        return gifts;
    }
    CSelectGiftGui& Open(CSelectGiftGui::Gifts gifts) {
        // The assignment destroys any window still held, so an earlier one must be off the stack
        // by now. `closes` and `chosen` are not reset here and add up over all openings of a test.
        m_window = std::make_unique<CSelectGiftGui>(
            std::move(gifts), [this] { ++closes; },
            [this](std::uint32_t item, std::uint32_t count) {
                chosen.push_back({item, count});
            });
        m_window->SetOwnership(game::WindowOwnership::kOwner);
        game::GUIStack::GetInstance()->AddGui(m_window.get());
        Frames(2);
        return *m_window;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) m_windows->game->Frame();
    }
    game::GUILayout& Layout() { return *game::GUIMgr::GetInstance()->GetLayout(CSelectGiftGui::kLayout); }
    // The screen x of `column`'s middle, or of an offset from its left edge.
    float ColumnX(const CSelectGiftGui& window, float column) {
        // The rectangle is read as left edge in r[0] and width in r[2]. For an element 400 wide at
        // x 50 with four gifts per row, column 1.5 gives 50 + 100 * 1.5 = 200, the middle of the
        // second column.
        float r[4];
        Layout().GetElementRect(window.GetColumnElement(), r);
        const float width = r[2] / static_cast<float>(window.GetGiftsPerRow());
        return r[0] + width * column;
    }
    bool OnStack() const { return game::GUIStack::GetInstance()->Contains(m_window.get()); }

    Icons m_icons;
    game::Session m_session;
    std::unique_ptr<layerwindows::Windows> m_windows;
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<CSelectGiftGui> m_window;
    int closes = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> chosen;
};

TEST_F(SelectGiftGuiTest, RowsFollowTheScreenClassAndGiftsSortByLevel) {
    struct Case {
        float width, height;
        unsigned perRow, rows;
    };
    // Nine gifts need three rows of four (4 + 4 + 1) or two rows of five (5 + 4).
    for (const Case c : {Case{960, 640, 4, 3}, Case{1136, 640, 5, 2}, Case{1024, 768, 5, 2}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        UseScreen(c.width, c.height);
        CSelectGiftGui& window = Open(Gifts({5, 1, 3, 2, 2, 4, 1, 9, 6}));
        EXPECT_EQ(window.GetGiftsPerRow(), c.perRow);
        EXPECT_EQ(window.GetRowCount(), c.rows);
        int previous = 0;
        for (const auto& gift : window.GetGifts()) {
            // Levels 1 and 2 occur twice in the table, so equal neighbours are allowed and their
            // order among themselves is left open.
            EXPECT_GE(gift->GetUnlockLevel(), previous);
            previous = gift->GetUnlockLevel();
        }
        EXPECT_NE(window.GetPortrait(), nullptr);
        game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        // The portrait goes when the window leaves the stack, not when it is destroyed; `window`
        // stays valid until the reset below.
        EXPECT_EQ(window.GetPortrait(), nullptr);
        m_window.reset();
    }
}

TEST_F(SelectGiftGuiTest, ATouchFindsTheGiftOfItsColumn) {
    struct Case {
        float width, height;
    };
    for (const Case c : {Case{960, 640}, Case{1136, 640}, Case{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        UseScreen(c.width, c.height);
        // Six gifts: one full row and one or two in the second.
        CSelectGiftGui& window = Open(Gifts({1, 1, 1, 1, 1, 1}));
        const int perRow = static_cast<int>(window.GetGiftsPerRow());
        struct Hit {
            int row;
            float column;  // in columns from the first one's left edge
            int gift;
        };
        // Index of the sixth gift. With four per row it lies in row 1, column 5 - 4 = 1, since 1 *
        // 4 + 1 = 5; with five per row it is in column 0 of that row.
        const int last = 5;
        // Left of the grid still counts as the first column, and a column's left edge belongs to
        // it (0.99 is gift 0, 1.0 is gift 1). Right of the grid gives -1 rather than running on
        // into the next row, as do the cell after the last gift and a row past the end.
        for (const Hit h : {Hit{0, -0.5f, 0}, Hit{0, 0.0f, 0}, Hit{0, 0.99f, 0}, Hit{0, 1.0f, 1},
                            Hit{0, static_cast<float>(perRow) - 0.01f, perRow - 1},
                            Hit{1, static_cast<float>(last - perRow) + 0.5f, last},
                            Hit{1, static_cast<float>(last - perRow) + 1.5f, -1},
                            Hit{0, static_cast<float>(perRow) + 0.5f, -1}, Hit{2, 0.5f, -1}}) {
            SCOPED_TRACE(testing::Message() << "row " << h.row << " column " << h.column);
            EXPECT_EQ(window.GiftAt(h.row, ColumnX(window, h.column)), h.gift);
        }
        game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
    }
}

TEST_F(SelectGiftGuiTest, AnUnlockedGiftIsChosenOnceAndALockedOneOnlyClicks) {
    UseScreen(960, 640);
    CSelectGiftGui& window = Open(Gifts({5, 1, 3}));
    // Sorted: levels 1, 3, 5 (items 101, 102, 100); the player is level 3.
    m_window->RenderOverlay();
    // Item 100 needs level 5, above the player's 3, so its icon is tinted; item 101 needs level 1
    // and keeps plain opaque white.
    EXPECT_EQ(m_icons.colours["gift100"], CSelectGiftGui::kLockedColour);
    EXPECT_EQ(m_icons.colours["gift101"], 0xFFFFFFFFu);
    // The index is the place after sorting, not the gift's id: place 2 holds item 100.
    EXPECT_TRUE(window.IsLocked(*window.GetGifts()[2]));
    window.OnItemClicked(0, {ColumnX(window, 2.5f), 0.0f});
    Frames(1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(OnStack());
    // Column 1.5 is place 1, item 102, whose level 3 equals the player's: reaching the level is
    // enough to unlock. The callback gets the item's number and a count of one, not the gift's id.
    window.OnItemClicked(0, {ColumnX(window, 1.5f), 0.0f});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], (std::pair<std::uint32_t, std::uint32_t>{102u, 1u}));
    Frames(1);
    EXPECT_FALSE(OnStack());
    // Choosing reports only through the chosen callback; the close callback is kept for leaving
    // without a gift.
    EXPECT_EQ(closes, 0);
}

TEST_F(SelectGiftGuiTest, PressingHighlightsOneGiftAndScrollingClearsIt) {
    UseScreen(960, 640);
    CSelectGiftGui& window = Open(Gifts({1, 1, 1}));
    window.OnItemPressed(0, {ColumnX(window, 1.5f), 0.0f});
    EXPECT_EQ(window.GetPressedGift(), 1);
    // A press on no gift leaves the highlight.
    window.OnItemPressed(0, {ColumnX(window, 3.5f), 0.0f});
    EXPECT_EQ(window.GetPressedGift(), 1);
    window.OnScrollStart();
    EXPECT_EQ(window.GetPressedGift(), -1);
}

TEST_F(SelectGiftGuiTest, CloseAndTheBackKeyHideAndTellTheOwner) {
    UseScreen(960, 640);
    for (const bool backKey : {false, true}) {
        CSelectGiftGui& window = Open(Gifts({1}));
        if (backKey) {
            // True means the window used the key up.
            EXPECT_TRUE(window.OnKeyRelease(game::KeyEventManager::kKeyBack));
        } else {
            window.OnButtonClicked(CSelectGiftGui::kClose);
        }
        Frames(1);
        EXPECT_FALSE(OnStack());
        m_window.reset();
    }
    // One call for each way of closing, counted across both windows.
    EXPECT_EQ(closes, 2);
}

TEST_F(SelectGiftGuiTest, AnEmptyGiftTableOpensWithoutRowsAndCloses) {
    UseScreen(960, 640);
    CSelectGiftGui& window = Open({});
    EXPECT_EQ(window.GetRowCount(), 0u);
    // The first cell exists on screen but has no gift behind it, so the lookup has to give -1 even
    // for row 0.
    EXPECT_EQ(window.GiftAt(0, ColumnX(window, 0.5f)), -1);
    Frames(2);
    window.OnButtonClicked(CSelectGiftGui::kClose);
    Frames(1);
    EXPECT_FALSE(OnStack());
    EXPECT_EQ(closes, 1);
}

}  // namespace
