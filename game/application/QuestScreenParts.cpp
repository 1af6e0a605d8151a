/*
 * Builds and draws the pieces that quest windows have in common: giver portraits, fitted icons,
 * the reward row and the payment for skipping a task. Records come from singleton managers, and
 * one that cannot be found leaves its part empty. Sprites are made from the folder, file and
 * animation texts of those records and then sized against a GUILayout. A QuestRewardRow has to be
 * built before it shows anything: Build fixes the icons, their amount texts and one common offset,
 * and Draw works only from those.
 */
#include "game/application/QuestScreenParts.h"

#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "game/application/TableManagers.h"
#include "game/contracts/Purse.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutScreen.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/quests/QuestLookup.h"

namespace game {

namespace {

constexpr int kTaskSkipEvent = 14103;

// The reward icon sprite; "_2048" on the widest screens.
const char* JumpingIcons() {
    // A width of exactly 2048 already takes the large file. The width is read again on each call,
    // so icons made later follow the screen of that moment.
    return LayoutScreen::Current().width >= 2048.0f ? "ui/jumping_icons_2048.bsprite"
                                                    : "ui/jumping_icons.bsprite";
}

}  // namespace

QuestGiverLook LoadQuestGiverLook(const CQuestTemplateEntity& quest) {
    return LoadQuestGiverLook(quest.GetQuestGiverId());
}

QuestGiverLook LoadQuestGiverLook(int giverId) {
    QuestGiverLook look;
    const TQuestGiverManager* givers = TQuestGiverManager::GetInstance();
    // Id 0, a missing manager and an unknown id all end in the same empty look, so callers have to
    // test the portrait for null before they use it.
    const auto giver = giverId != 0 && givers != nullptr ? givers->GetItemById(giverId) : nullptr;
    if (giver == nullptr) return look;
    look.portrait = std::make_unique<SpritePlayer>(
        kesto::String(giver->GetPortraitSpriteFolder().c_str()),
        kesto::String(ToBinarySpritePath(giver->GetPortraitSprite()).c_str()), 0.0f, 0.0f);
    // The record holds the animation number as text, so it is converted before it can be set.
    look.portrait->SetAnim(StringToInt(giver->GetPortraitAnimation().c_str()), true);
    look.proposalSound = giver->GetProposalSound();
    look.completionSound = giver->GetCompletionSound();
    return look;
}

std::string TextInLanguage(const std::vector<std::string>& texts) {
    const StringMgr* strings = StringMgr::GetInstance();
    const int language = strings != nullptr ? strings->GetLanguage() : 0;
    // With two texts, language 1 gives the second one and language 2 an empty string. Without a
    // string manager the language counts as 0, which gives the first text.
    return language >= 0 && static_cast<std::size_t>(language) < texts.size()
               ? texts[static_cast<std::size_t>(language)]
               : std::string();
}

void FitIntoElement(SpritePlayer& sprite, const GUILayout& layout, int element) {
    float rect[4] = {};
    // An element without a rectangle leaves the sprite's size and place as they were.
    if (!layout.GetElementRect(element, rect)) return;
    // The layout gives left, top, width and height, while Rectf takes two corners: 10, 20, 30, 40
    // becomes 10, 20, 40, 60.
    sprite.FitToRect(kesto::core::Rectf(rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]),
                     layout.GetScale());
    NoteFitted(layout, element, sprite);
}

void FitTaskIcon(SpritePlayer& icon, const GUILayout& layout, int placeholder) {
    float place[2] = {};
    // The margin of 5 is added to the layout position before the conversion to the screen, while
    // the side below is scaled by hand: at scale 2 it is 130 pixels.
    layout.GetScreenPosition(static_cast<float>(layout.GetWord(placeholder, kLayoutWordX)) + 5.0f,
                             static_cast<float>(layout.GetWord(placeholder, kLayoutWordY)) + 5.0f,
                             layout.GetElementAnchor(placeholder), place[0], place[1]);
    const float side = 65.0f * layout.GetScale();
    icon.FitToRect(kesto::core::Rectf(place[0], place[1], place[0] + side, place[1] + side),
                   layout.GetScale());
}

// Constructor and destructor are defined here because the header only declares SpritePlayer, and
// destroying the unique_ptr icons needs the complete type.
QuestRewardRow::QuestRewardRow() = default;
QuestRewardRow::~QuestRewardRow() = default;

// The price comes in as a positive number and is negated for the purse. Without a player, or when
// the purse refuses, the function returns before the event is sent, so a tracked skip is one that
// was paid.
bool PayTaskSkip(ITrackingServices& tracking, int price, std::int64_t quest, std::int64_t task,
                 std::int64_t taskValue) {
    CPlayer* player = CPlayer::GetInstance();
    // Spent through the purse, which refuses what the player does not hold.
    if (player == nullptr || !player->Apply({.reason = PurseReason::kSpend,
                                             .entry = PurseEntry::kMoney,
                                             .amount = -price,
                                             .id = CPlayer::MONEY_RUBIES}))
        return false;
    // Read after the spending, so that the event carries what is left: with 10 rubies and a price
    // of 3 it reports 7.
    const std::int64_t rubies = player->GetMoney(CPlayer::MONEY_RUBIES);
    tracking.SendEvent(kTaskSkipEvent,
                       {rubies, player->GetMoney(CPlayer::MONEY_COINS), CPlayer::GetLastTownPopulation(),
                        quest, task, rubies, price, taskValue, GetTrackingLevelValue()});
    return true;
}

QuestRewardAmounts RewardAmountsOf(const CQuestTemplateEntity& quest) {
    // An id of 0 or less means no element reward and skips the lookup. An id that finds no record
    // gives the same result, item 0 with count 0.
    const std::shared_ptr<CElementRewardEntity> reward =
        quest.GetInt1() > 0 ? quests::FindElementReward(quest.GetInt1()) : nullptr;
    return {.item = reward != nullptr ? reward->GetElementId() : 0,
            .itemCount = reward != nullptr ? reward->GetQuantity() : 0,
            .rubies = quest.GetRewardRubies(),
            .coins = quest.GetRewardCoins(),
            .experience = quest.GetRewardExperience()};
}

void QuestRewardRow::Build(const CQuestTemplateEntity& quest, const GUILayout& layout,
                           const int (&slots)[kSlots], Format format) {
    Build(RewardAmountsOf(quest), layout, slots, format);
}

void QuestRewardRow::Build(const QuestRewardAmounts& rewards, const GUILayout& layout,
                           const int (&slots)[kSlots], Format format) {
    // Cleared first because the next slot number is taken from the size of m_icons; icons kept
    // from an earlier build would push the new ones into later slots.
    m_icons.clear();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const auto element =
        rewards.item > 0 && templates != nullptr ? templates->GetItemById(rewards.item) : nullptr;
    // The total can reach 4 although the row has three slots. Only a total of exactly 1 matters
    // below, as it decides whether the row is moved.
    int count = rewards.item > 0 ? 1 : 0;
    for (int value : {rewards.rubies, rewards.coins, rewards.experience}) count += value != 0 ? 1 : 0;
    float first[4] = {};
    float second[4] = {};
    layout.GetElementRect(slots[0], first);
    layout.GetElementRect(slots[1], second);
    // With the first slot at 100 and the second at 180, a single reward moves right by 40. Any
    // other count leaves the icons at their slots.
    m_offset = count == 1 ? (second[0] - first[0]) / 2.0f : 0.0f;

    // Puts the icon into the next free slot and stores its amount text under the same index, which
    // is how Draw pairs them. The caller must make sure that a slot is free, since the arrays are
    // indexed without a check.
    auto add = [&](std::unique_ptr<SpritePlayer> icon, int amount) {
        const std::size_t slot = m_icons.size();
        float rect[4] = {};
        layout.GetElementRect(slots[slot], rect);
        icon->FitToRect(
            kesto::core::Rectf(rect[0] + m_offset, rect[1], rect[0] + m_offset + rect[2], rect[1] + rect[3]),
            layout.GetScale());
        m_amounts[slot] = format(amount);
        m_icons.push_back(std::move(icon));
    };
    // An item without a map template has no icon to show.
    if (element != nullptr) {
        auto icon = std::make_unique<SpritePlayer>(
            kesto::String(element->GetSpriteFolder().c_str()),
            kesto::String(ToBinarySpritePath(element->GetSprite()).c_str()), 0.0f, 0.0f);
        icon->SetAnim(StringToInt(element->GetAnimation().c_str()), true);
        add(std::move(icon), rewards.itemCount);
    }
    // Each pair is an animation number of the shared icon sprite and the amount shown with it. The
    // order of the pairs is the order in which they take slots.
    const std::pair<int, int> money[] = {{26, rewards.rubies}, {2, rewards.coins}, {5, rewards.experience}};
    for (const auto& [animation, amount] : money) {
        // Zero amounts take no slot, and a full row drops what comes later: after an item with an
        // icon, rubies and coins, the experience is not shown.
        if (amount == 0 || m_icons.size() >= kSlots) continue;
        auto icon = std::make_unique<SpritePlayer>(kesto::String(JumpingIcons()), 0.0f, 0.0f);
        icon->SetAnim(animation, true);
        add(std::move(icon), amount);
    }
}

void QuestRewardRow::Update(int elapsedMs) {
    for (auto& icon : m_icons) icon->Update(elapsedMs);
}

void QuestRewardRow::Draw(GUILayout& layout, const int (&amounts)[kSlots], std::uint32_t colour) const {
    for (std::size_t slot = 0; slot < m_icons.size(); ++slot) {
        m_icons[slot]->Draw();
        // The offset is kept in screen pixels and divided by the scale for the text call: 40
        // pixels at scale 2 are passed as 20, so each amount stays with its icon.
        layout.DrawText(m_amounts[slot], amounts[slot], m_offset / layout.GetScale(), 0.0f, false, colour);
    }
}

}  // namespace game
