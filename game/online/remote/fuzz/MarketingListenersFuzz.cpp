// libFuzzer target: the marketing listeners over arbitrary action payloads.
// The first byte picks the event (6 to 11) and whether the tutorial is over;
// the rest is read as JSON (a payload that does not read is null). Over a
// player holding 20 of everything and a shop of two entries: every change
// that reaches the purse lies within the bounds, a spend never takes more
// than is held, and only addresses the rule allows are opened.

#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/contracts/Purse.h"
#include "game/online/remote/CrmActionListener.h"
#include "lib/zephra/source/CrmManager.h"

namespace {

constexpr int kHeld = 20;

class CheckingPurse final : public game::IPurse {
public:
    std::int32_t GetMoney(std::int32_t) const override { return kHeld; }
    bool HasEnoughEnergy(int amount) override { return amount <= kHeld; }
    int GetPetFoodCount(int) const override { return kHeld; }
    int GetInventoryItemCount(int) const override { return kHeld; }
    bool Apply(const game::PurseChange& change) override {
        const int limit = game::sns::CCrmActionListener::kMaxQuantity;
        if (change.amount > limit || change.amount < -limit) __builtin_trap();
        if (change.amount < -kHeld && change.entry != game::PurseEntry::kPetFood) __builtin_trap();
        return game::FitsReason(change);
    }
};

bool Allowed(const std::string& link) {
    return link.rfind("https://", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int event = 6 + data[0] % 6;
    const int step = (data[0] & 0x80) != 0 ? 12 : 3;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Json::Value payload;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 100;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &payload, &errors))
            payload = Json::Value();
    } catch (const std::exception&) {
        payload = Json::Value();
    }

    zephra::CrmManager crm;
    CheckingPurse purse;
    game::sns::CrmRewardHost host;
    host.purse = [&purse] { return &purse; };
    host.tutorialStep = [step](int& value) {
        value = step;
        return true;
    };
    host.findShopEntry = [](const std::string& name, game::sns::RewardShopEntry& entry) {
        if (name != "bench" && name != "kibble") return false;
        entry = {name == "bench" ? 700 : 501, name == "kibble"};
        return true;
    };
    host.isAllowedLink = &Allowed;
    host.openLink = [](const std::string& link) {
        if (!Allowed(link)) __builtin_trap();
    };
    game::sns::CCrmActionListener listener(crm, std::move(host));
    crm.Dispatch(event, true, payload);
    return 0;
}
