/*
 * Shows what a reached level unlocks, in a window that waits a while before it opens. The
 * constructor filters the price records into candidates and ranks them, so the items are settled
 * before the window exists. The first resume makes and fills the window, and updates count the
 * delay down and put it on the stack. From then on m_shown tells suspends and resumes that there
 * is a window to take off or put back.
 */
#include "game/states/GS_LevelUpState.h"

#include <algorithm>
#include <queue>
#include <set>
#include <string>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LevelUpGui.h"
#include "game/market/Market.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

// Lifts ruby prices over coin prices up to this amount: 5 rubies rank as 1000000005, ahead of
// 900000 coins.
constexpr std::uint64_t kRubyBonus = 1000000000;
// The level-up's story: its action and object in the story tables.
constexpr int kStoryLevelUp = 3, kStoryLevel = 3;

std::int32_t FrameMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? static_cast<std::int32_t>(application->GetFrameTime().millis) : 0;
}

// The candidates of the level: each template unlocked exactly at `level`
// by a price record of an entry on sale, once, in the order of its first
// such record, with all its price records.
std::vector<std::pair<const CTemplateEntity*, std::vector<LevelUpPrice>>> Candidates(int level) {
    std::vector<std::pair<const CTemplateEntity*, std::vector<LevelUpPrice>>> out;
    const CMarket* market = CMarket::GetInstance();
    const TMarketPriceManager* prices = TMarketPriceManager::GetInstance();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (market == nullptr || prices == nullptr || templates == nullptr) return out;
    std::set<int> seen;
    for (const auto& entry : prices->GetItems()) {
        const CMarketPriceEntity* record = entry.second.get();
        if (record == nullptr || CMarketPricing::GetRequiredLevel(*record) != level) continue;
        const int id = record->GetTemplateId();
        // The sale test comes first, so only templates on sale enter the set; a second record of
        // the same template at this level fails the insert and is skipped.
        if (!market->IsTemplateOnSale(id) || !seen.insert(id).second) continue;
        const std::shared_ptr<CTemplateEntity> item = templates->GetItemById(id);
        if (item == nullptr) continue;
        std::vector<std::shared_ptr<CMarketPriceEntity>> records;
        CMarketPricing::CollectPriceEntities(id, records);
        std::vector<LevelUpPrice> itemPrices;
        for (const auto& r : records) itemPrices.push_back({r->GetCurrency(), r->GetPrice()});
        // A raw pointer is kept while the shared one ends with this pass, so the template manager
        // must keep its templates for as long as the state holds m_unlocked.
        out.emplace_back(item.get(), std::move(itemPrices));
    }
    return out;
}

}  // namespace

// The bare amount is compared with the priority so far, bonus included, so the order of the prices
// counts: 500 coins then 3 rubies give 500, 3 rubies then 500 coins give 1000000003.
std::uint64_t LevelUpPriority(const std::vector<LevelUpPrice>& prices) {
    std::uint64_t priority = 0;
    for (const LevelUpPrice& price : prices) {
        if (price.kind != CMarketPricing::kCoins && price.kind != CMarketPricing::kRubies) continue;
        // A negative amount widens to a huge unsigned value, as the table's
        // comparison always did.
        const auto amount = static_cast<std::uint64_t>(static_cast<std::int64_t>(price.amount));
        if (amount <= priority) continue;
        priority = price.kind == CMarketPricing::kRubies ? amount + kRubyBonus : amount;
    }
    return priority;
}

std::vector<const CTemplateEntity*> ChooseLevelUpItems(
    const std::vector<std::pair<const CTemplateEntity*, std::vector<LevelUpPrice>>>& candidates) {
    struct Ranked {
        std::uint64_t priority;
        std::size_t order;
        const CTemplateEntity* item;
    };
    std::vector<Ranked> ranked;
    for (const auto& [item, prices] : candidates) {
        // An item priced only in other money kinds still passes here and ranks with priority 0,
        // the lowest.
        if (item == nullptr || prices.empty() || item->IsAvatar()) continue;
        ranked.push_back({LevelUpPriority(prices), ranked.size(), item});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.priority > b.priority; });
    std::vector<const CTemplateEntity*> out;
    for (std::size_t i = 0; i < ranked.size() && i < 3; ++i) out.push_back(ranked[i].item);
    return out;
}

GS_LevelUpState* GS_LevelUpState::Push(IGameHost& host, int level, std::function<void()> onOk) {
    auto* current = dynamic_cast<CompositeGameState*>(CurrentStateOf(host));
    // Without a composite state to hold it nothing is made, and `onOk` is dropped without being
    // called.
    if (current == nullptr) return nullptr;
    auto* state = new GS_LevelUpState(level, std::move(onOk));
    current->PushSubState(state, false, 0, false);
    return state;
}

GS_LevelUpState::GS_LevelUpState(int level, std::function<void()> onOk)
    : m_level(level), m_unlocked(ChooseLevelUpItems(Candidates(level))), m_onOk(std::move(onOk)) {}

GS_LevelUpState::~GS_LevelUpState() {
    if (m_window != nullptr) {
        // The stack works with a plain pointer, so the window must leave it before m_window
        // deletes the window; a suspend may have taken it off already.
        if (GUIStack* stack = GUIStack::GetInstance(); stack != nullptr && stack->Contains(m_window.get()))
            stack->RemoveGui(m_window.get());
    }
}

void GS_LevelUpState::ResumeState() {
    if (m_window == nullptr) {
        m_window = std::make_unique<CLevelUpGui>(m_level, "STR_POP_LEVEL_UP_HEADER", "STR_POP_LEVEL_UP_BODY",
                                                 [this] { OnOk(); });
        // Told and shared once, with the window: a resume after a cover
        // would post the story again.
        Session& session = GetSession();
        session.onlineManager.SetLevel(static_cast<std::int16_t>(m_level));
        session.socialNetworks.PostStory(kStoryLevelUp, kStoryLevel, {{"lvl", std::to_string(m_level)}});
        m_window->SetUnlockedCount(static_cast<int>(m_unlocked.size()));
        for (std::size_t i = 0; i < m_unlocked.size() && i < CLevelUpGui::kMaxUnlocked; ++i)
            m_window->AddUnlockedItem(*m_unlocked[i], static_cast<int>(i), kItemValue);
    }
    // On the first resume m_shown is still false: the window is ready, but it is UpdateState that
    // puts it up.
    if (m_shown) GUIStack::GetInstance()->AddGui(m_window.get());
}

void GS_LevelUpState::SuspendState() {
    if (!m_shown || m_window == nullptr) return;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack != nullptr && stack->Contains(m_window.get())) stack->RemoveGui(m_window.get());
}

void GS_LevelUpState::UpdateState() {
    if (m_shown) return;
    // Counts only the frames in which this state is updated. At 16 ms a frame the 125th update
    // brings 2000 down to 0 and shows the window.
    m_showDelay -= FrameMillis();
    if (m_showDelay > 0) return;
    m_shown = true;
    GUIStack::GetInstance()->AddGui(m_window.get());
}

void GS_LevelUpState::OnOk() {
    // The callback runs while the state is still whole; it must not delete the state, since
    // PopState is called on it next.
    if (m_onOk) m_onOk();
    PopState(true);
}

}  // namespace game
