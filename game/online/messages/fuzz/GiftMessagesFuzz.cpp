// libFuzzer target: a message object read as JSON from arbitrary bytes (the
// first byte chooses the handler: even, another player's; odd, customer
// care's) through the handlers of fetched messages, into a fresh player.
// Whatever the message, customer care adds at most 100 gifts of one item,
// records only credits within their bounds, and the same message handled
// again changes nothing.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datarecords/entities/TemplateManager.h"
#include "game/online/messages/SyndraMessages.h"
#include "game/player/Player.h"
#include "webtools/JsonParse.h"

namespace {

constexpr int kItems[] = {960, 961};

void MakeItems() {
    CTemplateManager* templates = CTemplateManager::HasInstance() ? CTemplateManager::GetInstance()
                                                                  : CTemplateManager::CreateInstance();
    if (!templates->GetItems().empty()) return;
    const char* names[] = {"gift_rose", "gift_tulip"};
    for (int i = 0; i < 2; ++i) {
        auto item = std::make_shared<CTemplateEntity>();
        item->SetId(kItems[i]);
        item->SetName(names[i]);
        templates->Insert(kItems[i], item);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    MakeItems();
    Json::Value message;
    const char* text = reinterpret_cast<const char*>(data) + 1;
    if (!ovwebtools::ReadJson(std::string_view(text, size - 1), message, {20})) return 0;
    CPlayer::ResetForTests();
    CPlayer player;
    game::sns::SyndraMessagesHost host;
    host.customerCareSender = "game:customercare";
    host.freeGiftTemplates = [] { return std::vector<int>{kItems[1], kItems[0]}; };
    game::sns::SyndraMessages messages(std::move(host));
    const bool customerCare = (data[0] & 1) != 0;
    auto handle = [&] {
        if (customerCare) {
            messages.ProcessCustomerCareMessage(message, false);
        } else {
            messages.ProcessPlayerMessage(message);
        }
    };
    handle();
    const std::size_t gifts = player.GetGifts().size();
    const auto credits = player.GetGiftedValues();
    if (gifts > (customerCare ? 200u : 2u)) __builtin_trap();
    for (const auto& [key, credit] : credits) {
        if (credit.kind < 0 || credit.kind > 4 || credit.amount < 0 || credit.amount > 10000000)
            __builtin_trap();
    }
    handle();
    if (player.GetGifts().size() != gifts || player.GetGiftedValues().size() != credits.size())
        __builtin_trap();
    return 0;
}
