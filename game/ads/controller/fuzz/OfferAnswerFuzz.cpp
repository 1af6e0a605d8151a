// libFuzzer target: the offer-wall cycle over arbitrary answers of both
// steps. The input is the retrieve answer, a zero byte and the clear answer
// (no zero byte: the clear answer is empty).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/ads/controller/OfferWall.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string retrieve = input.substr(0, zero);
    const std::string clear = zero == std::string::npos ? std::string() : input.substr(zero + 1);
    game::ads::OfferCycle cycle;
    cycle.RetrieveSent();
    const game::ads::OfferCycle::Next first = cycle.OnAnswer(retrieve);
    if (first.cleared) __builtin_trap();
    if (!first.items.has_value()) {
        // No items to keep: the cycle is over.
        if (cycle.GetState() != game::ads::OfferCycle::kIdle || !cycle.Items().empty()) __builtin_trap();
        return 0;
    }
    if (cycle.GetState() != game::ads::OfferCycle::kItemsInHand || first.items->empty()) __builtin_trap();
    for (const game::ads::OfferItem& item : *first.items)
        if (item.kind != 0 && (item.amount < 0 || item.amount > game::ads::kMaxOfferAmount)) __builtin_trap();
    const game::ads::OfferReward reward = game::ads::SumOfferItems(*first.items);
    if (reward.coins < 0 || reward.rubies < 0 || reward.experience < 0) __builtin_trap();
    if (!cycle.Kept(true).has_value() || cycle.GetState() != game::ads::OfferCycle::kClearSent)
        __builtin_trap();
    const game::ads::OfferCycle::Next second = cycle.OnAnswer(clear);
    if (second.items.has_value() || cycle.GetState() != game::ads::OfferCycle::kIdle) __builtin_trap();
    return 0;
}
