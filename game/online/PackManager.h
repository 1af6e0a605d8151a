#pragma once
// game::DLC::PackManager: the known content packs, in descending pack id,
// read from "packs.dat" in the cache folder. It mounts packs (their folder
// becomes the stream group of their name) and fills a template table from
// every usable pack and then the base data, so a pack's record of an id
// stands in for the base record (LoadFromAllPacks).

#include <set>
#include <string>
#include <vector>

#include "game/online/Pack.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

namespace game {
namespace DLC {

// What the pack manager asks of the text table (the game's string manager).
class ITextTable {
public:
    virtual ~ITextTable() = default;
    virtual void Clear() = 0;
    // Reads a language file from a pack's stream group; false when absent.
    virtual bool LoadTextFileFromFolder(const kesto::String& group, const kesto::String& file) = 0;
    // Reads a language file from the base data; false when absent.
    virtual bool LoadTextFile(const kesto::String& file) = 0;
    virtual void SetLanguage(int language) = 0;
};

// Told of every pack the manager mounts (the game: font refresh, sound tables).
class IPackMountObserver {
public:
    virtual ~IPackMountObserver() = default;
    // `refresh`: the caller asked for the game's tables to follow the pack.
    virtual void OnPackMounted(const Pack& pack, bool refresh) = 0;
};

class PackManager : public Singleton<PackManager> {
public:
    // Reads the list from "packs.dat" in the cache folder; a missing or
    // damaged list is an empty list.
    PackManager();
    // The same with the list and the packs' folders under `folder` (ends in '/').
    explicit PackManager(const std::string& folder);

    // Every known pack, in descending id; packs of one id keep their order.
    const std::vector<Pack>& GetPacks() const { return m_packs; }
    // Adds a pack, or replaces the known pack of its name when it is newer
    // (a greater version); false when an equal or newer one is known.
    bool AddPack(const Pack& pack);
    // Writes the list back to "packs.dat"; false when it cannot be written.
    bool SaveList() const;

    // Registers the pack's folder with the stream manager under the pack's
    // name (once) and tells the observer; false when the folder is missing
    // or the name is not a plain folder name.
    bool MountPack(const Pack& pack, bool refresh);
    // Mounts every valid pack; unless forced, only the first time.
    void MountPacks(bool force);
    bool HasMountedLanguagePack() const { return m_languagePackMounted; }
    void SetMountObserver(IPackMountObserver* observer) { m_observer = observer; }

    // Fills the text table with language `language` (0 English .. 9 Russian):
    // every valid pack's file first, then the base data's, so a pack's text
    // of a key wins. An index outside 0..9 reads English.
    void LoadTexts(int language);
    void SetTextTable(ITextTable* texts) { m_texts = texts; }
    static const char* GetTextFileName(int language);

    // Loads the table file `file` into TManager's table from every valid pack
    // in list order and then from the base data; a record whose id is already
    // held is skipped, so the table is never emptied here. Nothing happens
    // without a TManager. A manager with its own LoadData(pack, file) and
    // LoadData(file) is loaded through them.
    template <class TManager>
    void LoadFromAllPacks(const std::string& file) {
        TManager* manager = TManager::GetInstance();
        if (manager == nullptr) return;
        const kesto::String name(file);
        for (const Pack& pack : m_packs) {
            if (!pack.IsValid()) continue;
            const Pack& source = pack.IsLoadable() ? ChooseSource(pack) : pack;
            const kesto::String group(source.name);
            if constexpr (requires { manager->LoadData(group, name); }) {
                manager->LoadData(group, name);
            } else {
                manager->GetLoader().template Load<typename TManager::TEntityClassType>(group, name,
                                                                                        manager->GetTable());
            }
        }
        if constexpr (requires { manager->LoadData(name); }) {
            manager->LoadData(name);
        } else {
            manager->GetLoader().template Load<typename TManager::TEntityClassType>(name,
                                                                                    manager->GetTable());
        }
    }

    // The pack a loadable pack's tables are read from: the newest valid pack
    // whose name holds "lang_2" for a pack whose name is part of "lang_2",
    // else the newest holding "extra_sound_2" for a name part of
    // "extra_sound_2", else the pack itself.
    const Pack& ChooseSource(const Pack& pack) const;

private:
    void ReadList();

    std::string m_folder;
    std::vector<Pack> m_packs;
    std::set<std::string> m_mounted;
    bool m_languagePackMounted = false;
    bool m_mountedAll = false;
    IPackMountObserver* m_observer = nullptr;
    ITextTable* m_texts = nullptr;
};

}  // namespace DLC
}  // namespace game
