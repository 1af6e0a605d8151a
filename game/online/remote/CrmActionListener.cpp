/*
 * Turns marketing events into effects in the game. The constructor registers one static callback
 * per event with the listener as user data, and the callbacks that need it cast that pointer back.
 * A reward passes from OnGiveObject, which checks the payload, to GiveServerReward, which finds
 * what the name stands for, and on to Credit, which applies the change in one save with the
 * marketing actions' data. Every host callback may be unset and is tested before it is called.
 */
#include "game/online/remote/CrmActionListener.h"

#include <utility>
#include <vector>

#include "game/contracts/Purse.h"
#include "lib/zephra/source/CrmAction.h"
#include "lib/zephra/source/CrmManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game::sns {

namespace {

// Passed to the purse both as the argument of GetMoney and as the id of a money change, so they
// have to agree with the purse's own numbering of currencies.
constexpr int kRewardCoins = 0;
constexpr int kRewardRubies = 1;

// The text of a payload member; empty unless it is one.
std::string TextOf(const Json::Value& payload, const char* key) {
    // The payload is const, so a missing key reads as a null value and nothing is inserted.
    // Callers run Has first, because jsoncpp does not accept a key lookup on an array or a scalar.
    const Json::Value& value = payload[key];
    return value.isString() ? value.asString() : std::string();
}

// The isObject test has to stay in front: jsoncpp treats isMember on an array or a scalar as an
// error. A null payload simply has no members.
bool Has(const Json::Value& payload, const char* key) {
    return payload.isObject() && payload.isMember(key);
}

}  // namespace

CCrmActionListener::CCrmActionListener(zephra::CrmManager& crm, CrmRewardHost host)
    : m_crm(crm), m_host(std::move(host)) {
    using zephra::CrmAction;
    m_crm.RegisterEventListener(CrmAction::kPopup, &OnPopup, this);
    m_crm.RegisterEventListener(CrmAction::kGiveObject, &OnGiveObject, this);
    m_crm.RegisterEventListener(CrmAction::kLaunchUrl, &OnLaunchUrl, this);
    m_crm.RegisterEventListener(CrmAction::kLaunchStore, &OnLaunchStore, this);
    m_crm.RegisterEventListener(CrmAction::kAdNonGamePopups, &OnNonGamePopup, this);
    m_crm.RegisterEventListener(CrmAction::kAd3rdParty, &OnOutsideAd, this);
    // The latest listener built is the one GetInstance returns; that is how the object it creates
    // with a bare new is reached.
    s_instance = this;
}

CCrmActionListener::~CCrmActionListener() {
    // An older listener that goes after a newer one was built must leave the newer one registered
    // as the instance.
    if (s_instance == this) s_instance = nullptr;
}

CCrmActionListener& CCrmActionListener::GetInstance(CrmRewardHost host) {
    // Never destroyed: the process's manager keeps pointing at it. A later
    // game of the process gives its own host: the first one's game is gone.
    if (s_instance == nullptr)
        new CCrmActionListener(*zephra::CrmManager::GetInstance(), std::move(host));
    else
        s_instance->m_host = std::move(host);
    return *s_instance;
}

void CCrmActionListener::RunActions() {
    m_crm.Update();
}

bool CCrmActionListener::TutorialDone() const {
    int step = 0;
    // Step 11 still counts as the tutorial and 12 is the first step past it. Without the callback
    // or a player the answer is false, so popups and advertisements are dropped.
    return m_host.tutorialStep && m_host.tutorialStep(step) && step > kFinishedTutorialStep;
}

void CCrmActionListener::Log(const std::string& line) const {
    if (m_host.log) m_host.log(line);
}

bool CCrmActionListener::OnPopup(void* self, bool, Json::Value payload) {
    auto* listener = static_cast<CCrmActionListener*>(self);
    if (listener->TutorialDone()) listener->m_crm.ShowPopupAction(payload);
    return true;
}

bool CCrmActionListener::OnNonGamePopup(void* self, bool, Json::Value payload) {
    auto* listener = static_cast<CCrmActionListener*>(self);
    if (listener->TutorialDone()) listener->m_crm.ShowNonGamePopupAction(payload);
    return true;
}

bool CCrmActionListener::OnOutsideAd(void* self, bool, Json::Value payload) {
    auto* listener = static_cast<CCrmActionListener*>(self);
    if (listener->TutorialDone()) listener->m_crm.ShowOutsideAdAction(payload);
    return true;
}

bool CCrmActionListener::OnGiveObject(void* self, bool, Json::Value payload) {
    auto* listener = static_cast<CCrmActionListener*>(self);
    // A payload without either member is passed over with true, while a quantity of the wrong type
    // or size below gives false.
    if (!Has(payload, "item") || !Has(payload, "quantity")) return true;
    const Json::Value& quantity = payload["quantity"];
    // A boolean counts as 1 or 0; a quantity written as a string, such as "5", is refused.
    if (!quantity.isNumeric() && !quantity.isBool()) {
        listener->Log("a server reward was refused: its quantity is not a number");
        return false;
    }
    // Out of range of an int is out of bounds too.
    const double amount = quantity.asDouble();
    // Compared as a double before the cast below, since converting a double that does not fit an
    // int is undefined.
    if (amount < -kMaxQuantity || amount > kMaxQuantity) {
        listener->Log("a server reward was refused: its quantity is out of bounds");
        return false;
    }
    // The cast drops the fraction, so 2.9 grants 2 and -0.5 becomes 0. An item that is not a
    // string arrives as an empty name.
    return listener->GiveServerReward(TextOf(payload, "item"), static_cast<int>(amount)) != 0;
}

bool CCrmActionListener::OnLaunchUrl(void* self, bool, Json::Value payload) {
    auto* listener = static_cast<CCrmActionListener*>(self);
    if (!Has(payload, "url")) return false;
    const std::string url = TextOf(payload, "url");
    // The rule must exist and accept the address, and there must be an opener; otherwise the link
    // is refused.
    if (!listener->m_host.isAllowedLink || !listener->m_host.openLink ||
        !listener->m_host.isAllowedLink(url)) {
        // The scheme only: a query may carry what the log should not.
        const std::size_t colon = url.find(':');
        listener->Log("a marketing link was refused (scheme \"" +
                      (colon != std::string::npos && colon < 16 ? url.substr(0, colon) : std::string()) +
                      "\")");
        return true;
    }
    listener->m_host.openLink(url);
    return true;
}

bool CCrmActionListener::OnLaunchStore(void*, bool, Json::Value) {
    return false;
}

bool CCrmActionListener::Credit(const PurseChange& change, const std::string& name) {
    game::IPurse* purse = m_host.purse ? m_host.purse() : nullptr;
    if (purse == nullptr) {
        Log("a server reward was not granted: there is no player");
        return false;
    }
    // The actions' impressions go into the same save as the change.
    purse->AddSavedPart(this, [this](std::vector<kesto::stream::FileContent>& files) {
        // Without a path for the action data the save gets no extra file, and this part still
        // reports true.
        const std::string path = m_crm.GetDocumentsPath(zephra::CrmManager::kActionDataFile);
        if (path.empty()) return true;
        const std::string text = m_crm.GetActionDataText();
        files.push_back({path, std::vector<std::uint8_t>(text.begin(), text.end())});
        return true;
    });
    bool applied = false;
    {
        // The guard lives wholly between adding and removing the saved part, so the part is
        // registered both when the guard is made and when it ends. Removing the part inside this
        // block would break that.
        const game::SavedTogether together(*purse);
        applied = purse->Apply(change);
    }
    purse->RemoveSavedPart(this);
    // The name is a currency's or a shop entry's, never the server's own text.
    Log(applied ? "a server reward was granted: " + std::to_string(change.amount) + " " + name
                : "a server reward was refused by the purse");
    return applied;
}

int CCrmActionListener::GiveServerReward(const std::string& name, int quantity) {
    // Checked again because this method is public and can be called without OnGiveObject. The
    // bound also keeps the negations below from overflowing.
    if (quantity < -kMaxQuantity || quantity > kMaxQuantity) {
        Log("a server reward was refused: its quantity is out of bounds");
        return 0;
    }
    const game::PurseReason reason = quantity < 0 ? game::PurseReason::kSpend : game::PurseReason::kReward;
    game::IPurse* purse = m_host.purse ? m_host.purse() : nullptr;
    // Names are matched exactly, case included, and currencies come before the shop, so a shop
    // entry called "coin" is never looked up.
    if (name == "rubies" || name == "coin") {
        const int type = name == "rubies" ? kRewardRubies : kRewardCoins;
        // A spend takes nothing when the player holds less.
        if (quantity < 0 && (purse == nullptr || purse->GetMoney(type) < -quantity)) {
            Log("a server reward was refused: the player holds less than it takes");
            return 1;
        }
        Credit({.reason = reason,
                .entry = game::PurseEntry::kMoney,
                .amount = quantity,
                .id = type,
                .silent = true},
               name);
        return 1;
    }
    if (name == "Energy") {
        if (quantity < 0 && (purse == nullptr || !purse->HasEnoughEnergy(-quantity))) {
            Log("a server reward was refused: the player holds less than it takes");
            return 1;
        }
        Credit({.reason = reason, .entry = game::PurseEntry::kEnergy, .amount = quantity}, name);
        return 1;
    }
    RewardShopEntry entry;
    if (!m_host.findShopEntry || !m_host.findShopEntry(name, entry)) return 0;
    if (entry.petFood) {
        // A quantity of 0 changes nothing yet still returns 1, as the name was known. A negative
        // one goes to the purse without a check of the holdings here.
        if (quantity != 0)
            Credit({.reason = reason,
                    .entry = game::PurseEntry::kPetFood,
                    .amount = quantity,
                    .id = entry.templateId},
                   name);
        return 1;
    }
    // Items can only be given: 0 or less does nothing and still returns 1. The new-items marker is
    // called last, so it is set only after the purse took the change.
    if (quantity >= 1 &&
        Credit({.reason = game::PurseReason::kReward,
                .entry = game::PurseEntry::kInventoryItem,
                .amount = quantity,
                .id = entry.templateId},
               name) &&
        m_host.newItems)
        m_host.newItems();
    return 1;
}

}  // namespace game::sns
