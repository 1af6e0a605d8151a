#pragma once
// The frog-pond lottery's prizes: the weighted draw of a prize for a pond
// kind from the reward-item table ("minigamerewarditem.data", walked in id
// order, each item weighted per pond kind), a prize's value on one scale
// (one ruby is worth 100 coins), the uniform pick inside a level and value
// window, the pet-toy rule, the credit of a won prize to the player through
// the session's purse with its tracking event, and the win text with its
// pile sound. Every draw takes the game's one shared generator (tests seed
// it). Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMinigameRewardItemEntity;
class CTemplateEntity;

namespace game {

struct Session;

namespace Lottery {

// Prize types.
enum PrizeType : std::int32_t {
    kNoPrize = 0,
    kInventoryItem1 = 1,
    kInventoryItem2 = 2,
    kInventoryItem3 = 3,
    kCollectionItem = 4,
    kExperience = 5,
    kCoins = 6,
    kRubies = 7,
    kPetToy = 8,
    kEnergy = 9,
};
// Pond kinds: they index each reward item's weight list.
constexpr int kFreePond = 0;
constexpr int kSilverPond = 1;
constexpr int kGoldenPond = 2;
// The prize of a window nothing fits, and of a pond nothing may be won at.
constexpr int kFallbackEnergy = 6;
constexpr std::int8_t kFallbackLevel = 5;
constexpr int kWinEvent = 36206;
constexpr int kPondTrackingIds[3] = {36190, 36191, 36192};
constexpr const char* kWinTextKey = "STR_UI_DESC_WIN";

struct Prize {
    // The item of types 1 to 4 and 8 (the template table keeps it alive).
    const CTemplateEntity* entity = nullptr;
    // Of types 5, 6, 7 and 9.
    std::int32_t amount = 0;
    std::int32_t type = kNoPrize;
    // 1 and 2 cheap, 3 and 4 medium, 5 and above big; -1 none.
    std::int8_t level = -1;
};

// The item whose running weight at `pondKind` first reaches r + 1, walking
// `items` in order; null when none does.
const CMinigameRewardItemEntity* PickByWeight(const std::vector<const CMinigameRewardItemEntity*>& items,
                                              int pondKind, int r);
// The items of the table that may be won at the pond, in id order: a weight
// there that is not 0, a toy the player can receive, an item, collection
// or toy that exists.
std::vector<const CMinigameRewardItemEntity*> EligibleItems(int pondKind);
// One weighted draw; the energy fallback when nothing may be won.
Prize DrawPrize(int pondKind);
float GetPrizeValue(const Prize& prize);
// Not unlocked yet, and some pet building on the town map takes it.
bool CanReceiveToy(int toyId);
// A uniform pick among the items of the pond whose level and value lie in
// the windows; the preferred id (0 or more) is taken whenever it fits.
Prize PickPrizeInValueRange(int pondKind, int minLevel, float minValue, int maxLevel, float maxValue,
                            int preferredId);

// One play's prize as the lottery state holds it.
struct Controller {
    Prize prize;
    int pondKind = kFreePond;
    // What the play cost (rubies).
    int price = 0;
    bool credited = false;
    // Credits the prize silently through the session's purse and sends the
    // win event; a prize of no known type credits nothing. Credited after.
    void CreditPrize(Session& session);
};

// The pile sound of a prize type; null for item prizes.
const char* PileSound(std::int32_t prizeType);
// Plays a sound file once at gain 1.
using SoundPlayer = std::function<void(const char* file)>;
void PlayThroughSoundMgr(const char* file);
// The current language's win text with "%item%" replaced by the prize;
// unless silent, the pile sound plays first.
std::string BuildPrizeText(const Controller& controller, bool silent,
                           const SoundPlayer& play = PlayThroughSoundMgr);

}  // namespace Lottery
}  // namespace game
