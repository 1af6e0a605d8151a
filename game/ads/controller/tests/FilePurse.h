#pragma once
// A purse whose saves are durable file sets, as the player's are: its
// rubies in "purse.txt" of its folder and every saved part's files, written
// together when the last SavedTogether ends, so a kill leaves all or none.
// It reads the folder back (a set a kill left half renamed completed first).

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/Purse.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace adtest {

class FilePurse : public game::IPurse {
public:
    explicit FilePurse(std::string folder) : m_folder(std::move(folder)) {
        kesto::stream::FinishFileSet(m_folder + "/");
        std::ifstream(m_folder + "/purse.txt") >> m_rubies;
    }
    std::int32_t GetMoney(std::int32_t type) const override { return type == 1 ? m_rubies : 0; }
    bool Apply(const game::PurseChange& change) override {
        if (change.entry != game::PurseEntry::kMoney || change.id != 1 || change.amount < 0) return false;
        m_rubies += change.amount;
        ++applied;
        if (m_held == 0) Save();
        return true;
    }
    void AddSavedPart(const void* owner, game::SavedPartFiles files) override {
        m_parts[owner] = std::move(files);
    }
    void RemoveSavedPart(const void* owner) override { m_parts.erase(owner); }
    void HoldSaves() override { ++m_held; }
    void ReleaseSaves() override {
        if (--m_held == 0) Save();
    }
    int applied = 0;
    int saves = 0;

private:
    void Save() {
        const std::string text = std::to_string(m_rubies) + "\n";
        std::vector<kesto::stream::FileContent> files{
            {m_folder + "/purse.txt", std::vector<std::uint8_t>(text.begin(), text.end())}};
        for (auto& [owner, part] : m_parts)
            if (!part(files)) return;
        if (kesto::stream::WriteFileSetAtomically(files)) ++saves;
    }

    std::string m_folder;
    std::int32_t m_rubies = 0;
    int m_held = 0;
    std::map<const void*, game::SavedPartFiles> m_parts;
};

}  // namespace adtest
