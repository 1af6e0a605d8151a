// The daily-reward calendar over the shipped layout 7: for the first, the
// third and the fifth day, each day's label, reward name, amount, "Day N"
// cover, reached mark and text style as the series stands; today's message
// and icons; the reward icons taking turns (3000 ms each, the last 2000 of
// them sliding); OK and the back key taking it off the stack.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/DailyRewardsWindow.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/player/DailyRewards.h"
#include "game/player/Player.h"

namespace {

using game::CDailyRewardsGui;
namespace w = game::layout_word;

constexpr int kCoins = 1, kRubies = 2, kEnergy = 3, kXp = 4, kItem = 900;

// Icons that record where they are drawn.
class Icons : public IIconServices {
public:
    // Keeps only a file name and a position. Fitting takes the rectangle's top left corner without
    // centring, so an icon at rest sits exactly on its box's corner and a slide shows as a plain
    // difference in y.
    struct Icon : IIconSprite {
        Icon(Icons& icons, std::string name) : owner(icons), file(std::move(name)) {}
        void Update(int) override {}
        // Copies the position at the moment of drawing, so moving the icon later does not alter
        // the record.
        void Draw() override { owner.draws.push_back({file, x, y}); }
        void FitToRect(const SIconRect& rect, float) override {
            x = static_cast<float>(rect.Left);
            y = static_cast<float>(rect.Top);
        }
        float GetPosX() const override { return x; }
        float GetPosY() const override { return y; }
        void SetPos(float px, float py) override {
            x = px;
            y = py;
        }
        Icons& owner;
        std::string file;
        float x = 0.0f, y = 0.0f;
    };
    struct Drawn {
        std::string file;
        float x, y;
    };
    // Registers itself for the whole program and withdraws on destruction, so no pointer to a dead
    // service stays behind.
    Icons() { CGameUtils::SetIconServices(this); }
    ~Icons() override { CGameUtils::SetIconServices(nullptr); }
    // The file name arrives already converted: the table's "sprites/stat1.sprite" is asked for as
    // "stat1.bsprite", which is the name the tests compare.
    std::unique_ptr<IIconSprite> CreateLoopingIcon(const std::string&, const std::string& file,
                                                   int) override {
        return std::make_unique<Icon>(*this, file);
    }
    // At scale 1 the recorded positions compare directly with the layout's rectangles.
    float GetUIScale() const override { return 1.0f; }
    void ClipToRows(int, int) override {}
    void ResetClip() override {}
    std::vector<Drawn> draws;
};

class DailyRewardsWindowTest : public guitest::WindowTest {
protected:
    // The text table alternates key and text, parted by "#$#", with a newline ending each text.
    // Adjacent literals are joined by the compiler, so a separator may be split across two of
    // them. The wordings differ from one another, so a drawn string tells which key it came from.
    DailyRewardsWindowTest() {
        m_texts =
            "STR_DAILY_DAY01_01#$#first %s\n#$#STR_DAILY_DAY03_01#$#third %s\n#$#STR_DAILY_DAY05_01#$#fifth "
            "%s\n#$#"
            "STR_DAILY_TODAY#$#today\n#$#STR_DAILY_TOMORROW#$#tomorrow\n#$#STR_DAILY_YESTERDAY#$#yesterday\n#"
            "$#"
            "STR_TIME_DAY_NUM_REWARD#$#day "
            "%d\n#$#STR_TIME_DAY_REWARD#$#Day\n#$#STR_DAILY_REWARDS#$#Title\n#$#"
            "STR_UI_QUEST_REWARDS2#$#Rewards\n#$#STR_BUT_OK#$#OK\n#$#N1#$#name1\n#$#N2#$#name2\n#$#N3#$#"
            "name3\n#$#"
            "N4#$#name4\n#$#N5#$#name5\n";
    }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(CDailyRewardsGui::kLayout, {CDailyRewardsGui::kLayout});
        m_canvas.sprites.resize(CDailyRewardsGui::kSpriteSlot + 1);
        m_canvas.sprites[CDailyRewardsGui::kSpriteSlot].frames = 7;
        // The first argument is the row id that the days refer to, the second the kind of reward;
        // the two share names but are separate constants.
        Stats(kCoins, CDailyRewardsAddingStatsTemplateEntity::kCoins, 100);
        Stats(kRubies, CDailyRewardsAddingStatsTemplateEntity::kRubies, 3);
        Stats(kEnergy, CDailyRewardsAddingStatsTemplateEntity::kEnergy, 5);
        Stats(kXp, CDailyRewardsAddingStatsTemplateEntity::kExperience, 1500);
        auto item = std::make_shared<CTemplateEntity>();
        item->SetId(kItem);
        item->SetSprite("sprites/item.sprite");
        CTemplateManager::CreateInstance()->Insert(kItem, item);
        // Day 1 coins; day 2 coins and energy; day 3 the item; day 4 rubies;
        // day 5 experience and the item.
        Day(1, {kCoins}, 0);
        Day(2, {kCoins, kEnergy}, 0);
        Day(3, {}, kItem);
        Day(4, {kRubies}, 0);
        Day(5, {kXp}, kItem);
        // Comes after the last Day: it takes no arguments and can only group what the manager
        // already holds.
        CDailyRewardsDaysManager::GetInstance()->BuildGroups();
        m_player = std::make_unique<CPlayer>();
    }
    // The calendar goes first, while the player and the tables it was showing still exist.
    void TearDown() override {
        m_calendar.Release();
        m_player.reset();
        CDailyRewardsDaysManager::DestroyInstance();
        CDailyRewardsAddingStatsManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        WindowTest::TearDown();
    }
    // The id also names the sprite, so a recorded "stat3.bsprite" means the energy row.
    static void Stats(int id, int kind, int amount) {
        auto stats = std::make_shared<CDailyRewardsAddingStatsTemplateEntity>();
        stats->SetId(id);
        stats->SetRewardType(static_cast<int8_t>(kind));
        stats->SetQuantity(amount);
        stats->SetSprite("sprites/stat" + std::to_string(id) + ".sprite");
        CDailyRewardsAddingStatsManager::CreateInstance()->Insert(id, stats);
    }
    // The label key is "N" and the day, which the text table turns into "name1" to "name5".
    static void Day(int day, std::vector<int> stats, int item) {
        auto entry = std::make_shared<CDailyRewardsDaysTemplateEntity>();
        entry->SetId(day);
        entry->SetMinLevel(1);
        entry->SetDay(static_cast<int8_t>(day));
        entry->SetLabelTextKey("N" + std::to_string(day));
        // Missing rewards become 0, meaning none, so an empty list is allowed. Only the first two
        // values are used.
        stats.resize(3);
        entry->SetStatsReward1(stats[0]);
        entry->SetStatsReward2(stats[1]);
        entry->SetItemReward1(item);
        CDailyRewardsDaysManager::CreateInstance()->Insert(day, entry);
    }
    // The calendar put on the stack on day `c` of the level-1 series.
    CDailyRewardsGui& ShowOn(int c) {
        // The day goes in before Show, so that the window opens on it. The 1 is the level,
        // matching the minimum level given to the days.
        m_player->GetDailyRewards().SetState({1, static_cast<uint32_t>(c), {}, true, 0});
        m_calendar.Show();
        // An EXPECT, since gtest's fatal assertions return void and do not compile in a function
        // that returns a value.
        EXPECT_NE(m_calendar.GetWindow(), nullptr);
        return *m_calendar.GetWindow();
    }
    void Close() {
        m_calendar.GetWindow()->Hide();
        // Lets the frames take the window off the stack before the next ShowOn.
        Steps(2);
    }
    game::GUILayout& Calendar() { return Layout(CDailyRewardsGui::kLayout); }
    // Packs the three colour words into one number for a single comparison: 255, 128, 0 becomes
    // 0xFF8000.
    std::uint32_t TextColour(int element) {
        const game::GUILayout& l = Calendar();
        return (static_cast<std::uint32_t>(l.GetWord(element, w::kTextRed)) << 16) |
               (static_cast<std::uint32_t>(l.GetWord(element, w::kTextGreen)) << 8) |
               static_cast<std::uint32_t>(l.GetWord(element, w::kTextBlue));
    }

    // Declared first and so destroyed last, because each icon holds a reference to this object.
    Icons m_icons;
    std::unique_ptr<CPlayer> m_player;
    game::DailyRewardCalendar m_calendar;
};

TEST_F(DailyRewardsWindowTest, LabelsMarksAndStylesTheFiveDaysAsTheSeriesStands) {
    // Both styles are read from the untouched layout, before the first ShowOn can restyle day 2.
    // Were they equal, the colour checks below would prove nothing.
    const std::uint32_t reachedStyle = TextColour(CDailyRewardsGui::DayLabel(1));
    const std::uint32_t aheadStyle = TextColour(CDailyRewardsGui::DayLabel(2));
    ASSERT_NE(reachedStyle, aheadStyle) << "the layout gives the reached days a style of their own";
    const std::vector<std::string> head{"Title", "Rewards", "OK"};
    struct Case {
        int c;
        std::vector<std::string> texts;  // after the title, caption and OK
    };
    // Today's amount is written "+ 100" beside the message, that of a day ahead "+100" in its box,
    // and days already past show none. Day 2 shows only its first reward's amount; days 3 and 5,
    // which include the item, show none at all.
    const Case cases[] = {
        {1,
         {"first name1", "+ 100", "name1", "today", "name2", "+100", "tomorrow", "name3", "Day", "3", "name4",
          "+3", "Day", "4", "name5", "Day", "5"}},
        {3,
         {"third name3", "name1", "day 1", "name2", "yesterday", "name3", "today", "name4", "+3", "tomorrow",
          "name5", "Day", "5"}},
        {5,
         {"fifth name5", "name1", "day 1", "name2", "day 2", "name3", "day 3", "name4", "yesterday", "name5",
          "today"}},
        // Back to an earlier day: the days no longer reached take their own style again.
        {1,
         {"first name1", "+ 100", "name1", "today", "name2", "+100", "tomorrow", "name3", "Day", "3", "name4",
          "+3", "Day", "4", "name5", "Day", "5"}},
    };
    for (const Case& c : cases) {
        CDailyRewardsGui& window = ShowOn(c.c);
        EXPECT_EQ(window.GetCurrentDay(), c.c);
        // Cleared right before the drawing, so that the marks and covers counted below come from
        // one pass.
        m_canvas.paints.clear();
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(DrawnTexts(), expected) << "day " << c.c;
        std::vector<float> marks;
        int covers = 0;
        for (const auto& paint : m_canvas.paints) {
            if (paint.slot != CDailyRewardsGui::kSpriteSlot) continue;
            // The mark is a single element painted once for each day reached, so its paints are
            // told apart by position and not by element.
            if (paint.frame == Calendar().GetElementFrame(CDailyRewardsGui::kReachedMark))
                marks.push_back(paint.x);
            if (paint.frame == Calendar().GetElementFrame(CDailyRewardsGui::LaterCover(5))) ++covers;
        }
        ASSERT_EQ(static_cast<int>(marks.size()), c.c) << "a mark on every day reached";
        // On day 1 the covers lie on days 3, 4 and 5: 5 - 1 - 1 = 3. On day 5 the sum is -1, hence
        // the lower limit of 0.
        EXPECT_EQ(covers, std::max(0, CDailyRewardsGui::kDays - c.c - 1))
            << "a cover on the days after tomorrow";
        float first[4], box[4];
        Calendar().GetElementRect(CDailyRewardsGui::DayBox(1), first);
        for (int d = 1; d <= c.c; ++d) {
            Calendar().GetElementRect(CDailyRewardsGui::DayBox(d), box);
            // Compares distances from the first mark and the first box, which cancels the mark's
            // own offset within a box. It relies on the marks being painted in day order.
            EXPECT_FLOAT_EQ(marks[static_cast<std::size_t>(d - 1)] - marks[0], box[0] - first[0])
                << "the mark moves onto day " << d;
        }
        for (int d = 1; d <= CDailyRewardsGui::kDays; ++d) {
            const bool reached = d <= c.c;
            EXPECT_EQ(Calendar().GetWord(CDailyRewardsGui::ReachedLook(d), w::kSpriteVisible) != 0, reached)
                << d;
            EXPECT_EQ(Calendar().GetWord(CDailyRewardsGui::AheadLook(d), w::kSpriteVisible) != 0, !reached)
                << d;
            // Day 1 is reached in every case and provides the reference colours, so there is
            // nothing to compare it with.
            if (d == 1) continue;
            EXPECT_EQ(TextColour(CDailyRewardsGui::DayLabel(d)), reached ? reachedStyle : aheadStyle)
                << "day " << d << " on day " << c.c;
            // A reached name is measured against day 1's name, not its label, as the two may
            // differ in colour; names ahead share the labels' style.
            EXPECT_EQ(TextColour(CDailyRewardsGui::RewardName(d)),
                      reached ? TextColour(CDailyRewardsGui::RewardName(1)) : aheadStyle)
                << "day " << d << " on day " << c.c;
        }
        Close();
    }
}

TEST_F(DailyRewardsWindowTest, TodaysAndLaterDaysIconsTakeTurnsAndOkOrBackCloseIt) {
    CDailyRewardsGui& window = ShowOn(1);
    // Moves the window's clock on by `ms`, so successive calls add up: 0, 999, 2000, 3000. The
    // list is emptied after the update and returned by value, so each result is one overlay pass.
    const auto drawnAt = [&](int ms) {
        window.Update(ms);
        m_icons.draws.clear();
        window.RenderOverlay();
        return m_icons.draws;
    };
    float today[4], day2[4], day5[4];
    Calendar().GetElementRect(CDailyRewardsGui::kTodayArea, today);
    Calendar().GetElementRect(CDailyRewardsGui::DayBox(2), day2);
    Calendar().GetElementRect(CDailyRewardsGui::DayBox(5), day5);
    // Index 3 of a rectangle is its height, the distance an icon travels in a full slide.
    const float height = day2[3];
    // Today (day 1) one icon; day 2 coins then energy; days 3 and 4 one each;
    // day 5 experience then the item.
    std::vector<Icons::Drawn> drawn = drawnAt(0);
    // The order is today's area, then the boxes of days 2 to 5, so index 1 is day 2 and index 4 is
    // day 5.
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].file, "stat1.bsprite");
    EXPECT_FLOAT_EQ(drawn[0].y, today[1]) << "today's icon in its area";
    EXPECT_EQ(drawn[1].file, "stat1.bsprite");
    EXPECT_FLOAT_EQ(drawn[1].y, day2[1]);
    EXPECT_EQ(drawn[4].file, "stat4.bsprite");
    EXPECT_FLOAT_EQ(drawn[4].x, day5[0]);
    // Still for the first 1000 ms of a turn, then sliding down for 2000 ms
    // while the next comes in from above.
    drawn = drawnAt(999);
    EXPECT_EQ(drawn.size(), 5u);
    drawn = drawnAt(1001);  // 2000 ms: half-way
    // Only days 2 and 5 have a second reward: 3 still icons and 2 * 2 moving ones. The slide is
    // 1000 of its 2000 ms along, so day 2's coins are half a height below the box's top and its
    // energy half a height above.
    ASSERT_EQ(drawn.size(), 7u) << "two sliding days draw two icons each";
    EXPECT_EQ(drawn[1].file, "stat1.bsprite");
    EXPECT_FLOAT_EQ(drawn[1].y, day2[1] + height / 2.0f);
    EXPECT_EQ(drawn[2].file, "stat3.bsprite");
    EXPECT_FLOAT_EQ(drawn[2].y, day2[1] - height / 2.0f);
    drawn = drawnAt(1000);  // 3000 ms: the next turn
    ASSERT_EQ(drawn.size(), 5u);
    // The energy that was sliding in has come to rest on the box's corner, and the coins are no
    // longer drawn.
    EXPECT_EQ(drawn[1].file, "stat3.bsprite");
    EXPECT_FLOAT_EQ(drawn[1].y, day2[1]);
    EXPECT_EQ(drawn[4].file, "item.bsprite");

    TapElement(CDailyRewardsGui::kLayout, CDailyRewardsGui::kOkZone);
    Steps(2);
    EXPECT_FALSE(IsOpen(&window)) << "OK takes it off the stack";
    EXPECT_FALSE(m_calendar.IsShown());
    ShowOn(3);
    // Leaving the stack does not destroy the window, which is why `window` can still be used after
    // OK.
    EXPECT_EQ(m_calendar.GetWindow(), &window) << "the one window comes back";
    EXPECT_TRUE(window.OnKeyRelease(game::KeyEventManager::kKeyBack));
    Steps(2);
    EXPECT_FALSE(IsOpen(&window)) << "the back key takes it off";
}

}  // namespace
