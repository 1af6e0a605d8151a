#pragma once
// What the quest windows share: the look of the quest's giver (its portrait
// and voices) and the reward row (up to three reward icons with their
// amounts: the element reward, rubies, coins, experience). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQuestTemplateEntity;

namespace game {

class GUILayout;
class ITrackingServices;
class SpritePlayer;

struct QuestGiverLook {
    std::unique_ptr<SpritePlayer> portrait;  // null without a giver
    std::string proposalSound;
    std::string completionSound;
};

// The quest's giver (none for giver id 0 or an unknown one): its portrait
// playing its animation in a loop, and its sound names.
QuestGiverLook LoadQuestGiverLook(const CQuestTemplateEntity& quest);
QuestGiverLook LoadQuestGiverLook(int giverId);
// The text of the current language in a list of texts by language; empty
// when the list has none for it.
std::string TextInLanguage(const std::vector<std::string>& texts);
// Fits the sprite (at most the layout's scale) into the element's screen rectangle.
void FitIntoElement(SpritePlayer& sprite, const GUILayout& layout, int element);
// Fits a task's picture into the 65 x 65 square 5 pixels right of and below
// the placeholder element's position.
void FitTaskIcon(SpritePlayer& icon, const GUILayout& layout, int placeholder);

// What a quest rewards, as the reward row shows it: an item (a map template
// id, 0 for none) with its count, then rubies, coins and experience.
struct QuestRewardAmounts {
    int item = 0;
    int itemCount = 0;
    int rubies = 0;
    int coins = 0;
    int experience = 0;
};

// A task's ruby skip: spends `price` rubies through the purse (false, and
// nothing spent, when the player has not got them) and records it (event
// 14103: the rubies left, the coins, the population, `quest`, `task`, the
// rubies left, the price, `taskValue`, the tracking level).
bool PayTaskSkip(ITrackingServices& tracking, int price, std::int64_t quest, std::int64_t task,
                 std::int64_t taskValue);

// The rewards of a quest template: its element reward, rubies, coins, experience.
QuestRewardAmounts RewardAmountsOf(const CQuestTemplateEntity& quest);

class QuestRewardRow {
public:
    static constexpr int kSlots = 3;
    using Format = std::string (*)(int amount);

    QuestRewardRow();
    ~QuestRewardRow();
    QuestRewardRow(const QuestRewardRow&) = delete;
    QuestRewardRow& operator=(const QuestRewardRow&) = delete;

    // Fills the slot elements in turn; an element reward without a map
    // template has no icon and takes no slot. With one reward the row moves
    // right by half the step from the first slot to the second.
    void Build(const CQuestTemplateEntity& quest, const GUILayout& layout, const int (&slots)[kSlots],
               Format format);
    void Build(const QuestRewardAmounts& rewards, const GUILayout& layout, const int (&slots)[kSlots],
               Format format);
    void Update(int elapsedMs);
    // The icons, then their amounts in the amount elements, moved with the row.
    void Draw(GUILayout& layout, const int (&amounts)[kSlots], std::uint32_t colour) const;

    int GetCount() const { return static_cast<int>(m_icons.size()); }
    const std::string& GetAmountText(int slot) const { return m_amounts[static_cast<std::size_t>(slot)]; }
    // The row's move right, in screen pixels.
    float GetOffset() const { return m_offset; }

private:
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    std::array<std::string, kSlots> m_amounts;
    float m_offset = 0.0f;
};

}  // namespace game
