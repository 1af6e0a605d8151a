#pragma once
// What the marketing listeners' tests share: a purse of the test's own that
// keeps its balances in a file of a scratch folder (read back by a new purse,
// as after a restart) and writes it, with the parts added to its saves, as
// one file set; a shop of named entries; the links opened.

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/Purse.h"
#include "game/online/remote/CrmActionListener.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace reward_test {

// Balances as the player's profile keeps them: money floored at 0, pet food
// and items taken only while enough are held.
class FilePurse final : public game::IPurse {
public:
    // Reads `path` when it exists.
    explicit FilePurse(std::string path) : m_path(std::move(path)) {
        std::string text;
        Json::Value saved;
        if (kesto::stream::ReadWholeFile(m_path, text) && Json::Reader().parse(text, saved) &&
            saved.isObject())
            m_state = saved;
    }
    std::int32_t GetMoney(std::int32_t type) const override { return Count("money", type); }
    bool HasEnoughEnergy(int amount) override { return Count("energy", 0) >= amount; }
    int GetPetFoodCount(int id) const override { return Count("food", id); }
    int GetInventoryItemCount(int id) const override { return Count("item", id); }
    bool Apply(const game::PurseChange& change) override {
        if (!game::FitsReason(change)) return false;
        const char* kind = change.entry == game::PurseEntry::kMoney           ? "money"
                           : change.entry == game::PurseEntry::kEnergy        ? "energy"
                           : change.entry == game::PurseEntry::kPetFood       ? "food"
                           : change.entry == game::PurseEntry::kInventoryItem ? "item"
                                                                              : nullptr;
        if (kind == nullptr) return false;
        const int id = change.entry == game::PurseEntry::kEnergy ? 0 : change.id;
        const std::int64_t held = Count(kind, id);
        if (change.entry != game::PurseEntry::kMoney && change.entry != game::PurseEntry::kEnergy &&
            held + change.amount < 0)
            return false;
        const std::int64_t after = std::max<std::int64_t>(0, held + change.amount);
        m_state[kind][std::to_string(id)] = static_cast<Json::Int64>(after);
        journal.push_back(std::string(kind) + " " + std::to_string(id) + " " + std::to_string(change.amount) +
                          (change.silent ? " silent" : ""));
        if (m_held == 0) Save();
        return true;
    }
    void Set(const char* kind, int id, std::int64_t value) {
        m_state[kind][std::to_string(id)] = Json::Int64(value);
    }
    void AddSavedPart(const void* owner, game::SavedPartFiles files) override {
        m_parts.emplace_back(owner, std::move(files));
    }
    void RemoveSavedPart(const void* owner) override {
        std::erase_if(m_parts, [owner](const auto& part) { return part.first == owner; });
    }
    void HoldSaves() override { ++m_held; }
    void ReleaseSaves() override {
        if (m_held > 0 && --m_held == 0) Save();
    }
    // One file set: the balances and every part's files.
    bool Save() {
        const std::string text = Json::FastWriter().write(m_state);
        std::vector<kesto::stream::FileContent> files{
            {m_path, std::vector<std::uint8_t>(text.begin(), text.end())}};
        for (const auto& part : m_parts)
            if (!part.second(files)) return false;
        ++saves;
        lastSaveFiles = files.size();
        return kesto::stream::WriteFileSetAtomically(files);
    }

    // The changes applied, "kind id amount[ silent]".
    std::vector<std::string> journal;
    int saves = 0;
    std::size_t lastSaveFiles = 0;

private:
    std::int32_t Count(const char* kind, int id) const {
        const Json::Value& value = m_state[kind][std::to_string(id)];
        return value.isInt() ? value.asInt() : 0;
    }
    std::string m_path;
    Json::Value m_state{Json::objectValue};
    int m_held = 0;
    std::vector<std::pair<const void*, game::SavedPartFiles>> m_parts;
};

// The shop: "bench" (700) an ordinary item, "kibble" (501) pet food.
inline bool FindShopEntry(const std::string& name, game::sns::RewardShopEntry& entry) {
    static const std::map<std::string, game::sns::RewardShopEntry> kShop = {{"bench", {700, false}},
                                                                            {"kibble", {501, true}}};
    const auto found = kShop.find(name);
    if (found == kShop.end()) return false;
    entry = found->second;
    return true;
}

// A host over `purse` with the tutorial at `*step`; links the rule allows
// (https, or http to 127.0.0.1) land in `opened`, log lines in `log`.
inline game::sns::CrmRewardHost MakeHost(game::IPurse* purse, const int* step,
                                         std::vector<std::string>* opened, std::vector<std::string>* log,
                                         int* newItems) {
    game::sns::CrmRewardHost host;
    host.purse = [purse] { return purse; };
    host.tutorialStep = [step](int& value) {
        value = *step;
        return true;
    };
    host.findShopEntry = &FindShopEntry;
    host.newItems = [newItems] { ++*newItems; };
    host.isAllowedLink = [](const std::string& link) {
        return link.rfind("https://", 0) == 0 || link.rfind("http://127.0.0.1", 0) == 0;
    };
    host.openLink = [opened](const std::string& link) { opened->push_back(link); };
    host.log = [log](const std::string& line) { log->push_back(line); };
    return host;
}

}  // namespace reward_test
