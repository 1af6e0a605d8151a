/*
 * Turns the text of a link into one action on the running game. HandleGotoLink checks length and
 * encoding, then looks for a table row whose word starts the text; the row supplies the tracking
 * section, the action and its value. Text that fits no row is taken as an item name and looked up
 * in the market. Both shop routes end in OpenShopState, which pushes the shop onto a state that
 * can hold it or sends it along with a town load. Nothing is remembered between calls: everything
 * is reached through the Session or the map, market and world singletons.
 */
#include "game/states/GotoLink.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/MinigameScreens.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/WorldManager.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownServices.h"
#include "webtools/Codecs.h"

namespace game {

namespace {

// Marks table rows for which HandleGotoLink sends no tracking event.
constexpr int kNoSection = 0;
constexpr int kTutorialFinished = 12;
constexpr int kOwnTownLoadMode = 6;
constexpr int kMinigameScrollMs = 500;

enum class Action { kNothing, kShop, kInventory, kPond, kMinigame, kPurchase, kOfferWall, kInterstitial };

// One link command. A row that leaves out `location` gets the general shop location, and only
// kShop rows read it. Rows whose action does nothing still matter: they keep their word from being
// looked up as an item name.
struct Command {
    const char* word;
    int section;
    Action action;
    int value;  // the shop category, the inventory tab or the minigame template
    int location = kLinkShopLocation;
};

// Tested top to bottom by prefix, case-sensitive; the first match wins.
const Command kCommands[] = {
    {"exit", 20925, Action::kNothing, 0},
    {"top_ten", 20926, Action::kShop, 8192},
    {"new", 20927, Action::kShop, 4096},
    {"houses", 20928, Action::kShop, 16},
    {"shops", 20929, Action::kShop, 18},
    {"decorations", 20930, Action::kShop, 65},
    {"natural", 20931, Action::kShop, 21},
    {"wonders", 113358, Action::kShop, 16384},
    {"mini-games", 20932, Action::kShop, 2048},
    {"magic_spells", 20933, Action::kShop, 128},
    {"rubies", 20934, Action::kShop, 1025},
    {"coins", 43702, Action::kShop, 1024},
    {"my_stuff_avatars", 20935, Action::kInventory, 0},
    {"my_stuff_potions", 20936, Action::kInventory, 3},
    {"my_stuff_collections", 20937, Action::kInventory, 1},
    {"my_stuff_items", 20937, Action::kInventory, 2},
    {"pets", 43701, Action::kShop, 300, kLinkItemLocation},
    {"lottery", kNoSection, Action::kPond, 0},
    {"minigame_exploration", kNoSection, Action::kMinigame, 1193},
    {"minigame_whackaworm", kNoSection, Action::kMinigame, 809},
    {"IAP:", kNoSection, Action::kPurchase, 0},
    {"tapjoy", kNoSection, Action::kOfferWall, 0},
    {"interstitial", kNoSection, Action::kInterstitial, 0},
};

// Steps through the text one sequence at a time: the first byte gives the number of following
// bytes and the first payload bits. An empty text passes, and so does a zero byte, so callers that
// mind zeros test for them. Example: C3 A9 gives code 3, then (3 << 6) | 0x29 = 0xE9.
bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            // Bytes C0 and C1 are left out because they could only begin an overlong form; that is
            // why the range test below needs no case for two-byte sequences.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // The last byte of the sequence must lie inside the text, or the loop below would read
        // past it: a lone C3 at the end gives 0 + 1 >= 1 and is refused.
        if (i + static_cast<std::size_t>(more) >= text.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            // For example E0 80 80 yields 0, below 0x800, and ED A0 80 yields 0xD800, a surrogate.
            return false;
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

void Track(Session& session, int section) {
    session.popupServices.SendTrackingEvent(kLinkTrackingEvent, {section, GetTrackingLevelValue()});
}

// The town map's current map state: the town state on the game's machine
// (or the map's state itself when it takes sub-states); null while the map
// holds none.
CompositeGameState* TownMapState(Session& session) {
    const CGameMap* map = CGameMap::GetInstance();
    // Tested before the machine is asked, so a town state on the machine does not count while the
    // map holds none. A non-null result therefore also proves that the map exists, which the pond
    // command relies on.
    if (map == nullptr || map->GetTownState() == nullptr) return nullptr;
    if (GS_Shire* town = FindTownState(session.gameHost.GetStateMachine())) return town;
    return const_cast<CompositeGameState*>(dynamic_cast<const CompositeGameState*>(map->GetTownState()));
}

// The shop state on `host`, else the own town loaded first with the shop after it.
void OpenShopState(Session& session, GameState* shop, CompositeGameState* host) {
    // Both tests are needed: a host alone is not enough while the town map holds no state, and
    // then the town is loaded even though the host could take the shop.
    if (host != nullptr && TownMapState(session) != nullptr) {
        host->PushSubState(shop, true, 0, false);
        return;
    }
    LoadingRequest request;
    request.mapName = "gamemap1";
    request.mode = kOwnTownLoadMode;
    request.resetMarketAndWorld = false;
    request.stopSounds = true;
    request.stopMusic = true;
    // The shop travels inside the request, so from here on it is reached through the loading state
    // if one is made.
    request.followUp = shop;
    GameState* loading = session.loadingStateFactory.MakeLoadingState(request);
    if (loading == nullptr) {
        // No loading state took it: the shop is still ours.
        delete shop;
        return;
    }
    if (GameStateMachine* machine = session.gameHost.GetStateMachine()) {
        machine->PushState(loading);
    } else {
        // Without a machine nobody else takes the loading state, so it is released here.
        delete loading;
    }
}

// The visit mode cut to its low 8 bits, or 0 while there is no world manager or world state.
std::uint8_t WorldVisitByte() {
    const CWorldManager* world = CWorldManager::HasInstance() ? CWorldManager::GetInstance() : nullptr;
    const CWorldStateEntity* state = world != nullptr ? world->GetWorldState() : nullptr;
    return state != nullptr ? static_cast<std::uint8_t>(state->GetVisitMode()) : 0;
}

// The product id after "IAP:", each "%20" a blank and nothing else decoded.
std::string ProductId(const std::string& text) {
    // Skips the four characters of "IAP:"; StartPurchase has already made sure that at least one
    // more follows. "IAP:gold%20pack" becomes "gold pack".
    std::string id = text.substr(4);
    // Starting again from the front ends surely, because each round removes one "%20" and a blank
    // cannot form a new one.
    for (std::size_t at = id.find("%20"); at != std::string::npos; at = id.find("%20"))
        id.replace(at, 3, 1, ' ');
    return id;
}

void StartPurchase(Session& session, const std::string& text) {
    // "IAP:" alone has 4 characters and names no product.
    if (text.size() < 5) return;
    // A link never buys for a child or before the player knows the game.
    if (session.townPlayer.GetTutorialStep() < kTutorialFinished || session.coppaAccessor.IsCoppaLimited())
        return;
    IPurchaseProducts& store = session.purchaseProducts;
    if (!store.HasManager()) return;
    const std::string id = ProductId(text);
    // The link's id is only compared with the content ids of the store's own entries. The first
    // match is bought by its template id, and the return keeps a second match from starting
    // another purchase.
    for (const CMarketElement* entry : store.GetProductEntries()) {
        StoreProduct product;
        if (entry == nullptr || !store.FindStoreProduct(entry->GetTemplateId(), product)) continue;
        if (product.contentId != id) continue;
        store.StartPurchase(entry->GetTemplateId(), kLinkShopLocation);
        return;
    }
}

void OpenShopItem(Session& session, const std::string& text) {
    const CMarket* market = CMarket::HasInstance() ? CMarket::GetInstance() : nullptr;
    if (market == nullptr) return;
    std::string name;
    ovwebtools::UrlDecode(text, name);
    // The raw text was checked before, but decoding can create new bytes: "%00" and "%FF" are
    // plain ASCII until decoded, so the result is checked again.
    if (name.find('\0') != std::string::npos || !IsUtf8(name)) return;
    const int item = market->FindItemIdByName(name);
    if (item == -1) return;
    // Here the item is given and the category is 0; the shop commands do the reverse and pass item
    // 0 with a category.
    auto* shop = new GS_BuyElementState(item, 0, 0, kLinkItemLocation, 0, false);
    OpenShopState(session, shop, TownMapState(session));
}

}  // namespace

bool OpenMinigameFromLink(Session& session, int minigameTemplateId) {
    CGameMap* map = CGameMap::GetInstance();
    CMapElement* element =
        map != nullptr ? map->FindElementByMinigameTemplateId(minigameTemplateId) : nullptr;
    if (element == nullptr) return false;
    // The camera is optional: without one the minigame still opens, just without the scroll.
    if (CMapCamera* camera = map->GetCamera()) camera->ScrollTo(element->GetPosition(), kMinigameScrollMs);
    session.buildingActions.OpenMinigame(*element);
    return true;
}

void HandleGotoLink(Session& session, const char* text) {
    if (text == nullptr) return;
    // Reading stops after 1025 bytes, enough to tell a text of 1024, which is accepted, from a
    // longer one, however long that is.
    const std::size_t length = strnlen(text, kMaxLinkText + 1);
    if (length > kMaxLinkText) return;
    const std::string command(text, length);
    if (!IsUtf8(command)) return;
    const Command* row = nullptr;
    for (const Command& c : kCommands) {
        // Only the start of the text must match, so "newest" picks the "new" row, and an item
        // whose name begins with a table word cannot be reached by name. A text shorter than the
        // word never matches: "pet" is not "pets" and goes on to the item lookup.
        if (command.compare(0, std::strlen(c.word), c.word) == 0) {
            row = &c;
            break;
        }
    }
    if (row == nullptr) {
        OpenShopItem(session, command);
        return;
    }
    // Sent before the action is tried, so it counts the link even when the action then finds
    // nothing to do. For "exit" it is the only effect.
    if (row->section != kNoSection) Track(session, row->section);
    switch (row->action) {
        case Action::kShop: {
            auto* shop = new GS_BuyElementState(0, row->value, WorldVisitByte(), row->location, 0, false);
            // The host is whatever state is current, not the town state as for a named item. If
            // that state takes no sub-states the cast gives null and the town is loaded first.
            OpenShopState(session, shop, dynamic_cast<CompositeGameState*>(CurrentStateOf(session.gameHost)));
            return;
        }
        case Action::kInventory:
            // Unlike the shop, the inventory never triggers a town load; without a town state the
            // command ends here.
            if (CompositeGameState* town = TownMapState(session))
                town->PushSubState(new GS_Inventory(0, row->value), true, 0, false);
            return;
        case Action::kPond: {
            CGameMap* map = CGameMap::GetInstance();
            if (TownMapState(session) == nullptr || !session.minigameScreens.CanOpenPond()) return;
            if (CWorker* giver = map->FindMinigameWorker(kLinkPondGiver))
                session.minigameScreens.OpenPond(*giver, -1, kLinkPondLocation, -1);
            return;
        }
        case Action::kMinigame:
            OpenMinigameFromLink(session, row->value);
            return;
        case Action::kPurchase:
            StartPurchase(session, command);
            return;
        case Action::kOfferWall:
        case Action::kInterstitial:
            // No offer wall or ad service is built: nothing, as without one.
        case Action::kNothing:
            return;
    }
}

}  // namespace game
