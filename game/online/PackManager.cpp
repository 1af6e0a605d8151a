/*
 * Keeps the known packs in memory, one per name, and serves mounting, text loading and table
 * loading from that list. The constructor fills it from the list file through AddPack, which keeps
 * the order that the loading loops rely on. Mounting registers a pack's folder under its name, the
 * same name the loaders pass as group. The text table and the mount observer are optional pointers
 * set from outside.
 */
#include "game/online/PackManager.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "game/online/PackList.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {
namespace DLC {

namespace {

const char* const kListFile = "packs.dat";
const char* const kLanguagePattern = "lang_2";
const char* const kSoundPattern = "extra_sound_2";

// Descending, because the comparison is reversed. The stable sort keeps packs of equal id in their
// existing order.
void SortById(std::vector<Pack>& packs) {
    std::stable_sort(packs.begin(), packs.end(), [](const Pack& a, const Pack& b) { return a.id > b.id; });
}

// The newest valid pack whose name holds `pattern`; the first met wins a tie.
const Pack* Newest(const std::vector<Pack>& packs, const char* pattern) {
    const Pack* best = nullptr;
    for (const Pack& pack : packs) {
        // The result points into `packs`, so it is good only until that vector changes.
        if (!pack.IsValid() || pack.name.find(pattern) == std::string::npos) continue;
        if (best == nullptr || pack.version > best->version) best = &pack;
    }
    return best;
}

}  // namespace

PackManager::PackManager() : PackManager(kesto::System::GetCacheFolder("")) {}

PackManager::PackManager(const std::string& folder) : m_folder(folder) {
    ReadList();
}

void PackManager::ReadList() {
    if (m_folder.empty()) return;  // no cache folder: no packs
    std::ifstream file(m_folder + kListFile, std::ios::binary);
    if (!file) return;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    std::vector<Pack> packs;
    if (!ReadPackList(bytes, packs)) return;  // a damaged list is no list
    // Going through AddPack also settles duplicate names in the file: the greater version stays,
    // and the first one on a tie.
    for (const Pack& pack : packs) AddPack(pack);
}

bool PackManager::AddPack(const Pack& pack) {
    auto known =
        std::find_if(m_packs.begin(), m_packs.end(), [&](const Pack& p) { return p.name == pack.name; });
    if (known != m_packs.end()) {
        // With version 3 known, another 3 is refused and a 4 replaces it.
        if (pack.version <= known->version) return false;
        m_packs.erase(known);
    }
    // A replacement is appended before sorting, so it lands behind other packs of its id, not in
    // its former place.
    m_packs.push_back(pack);
    SortById(m_packs);
    return true;
}

bool PackManager::SaveList() const {
    std::vector<uint8_t> bytes;
    if (m_folder.empty()) return false;
    if (!WritePackList(m_packs, bytes)) return false;
    // Written aside and renamed, so a failed write keeps the old list.
    const std::string path = m_folder + kListFile, temp = path + ".tmp";
    {
        // The inner scope closes the file before the rename.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
            return false;
        }
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool PackManager::MountPack(const Pack& pack, bool refresh) {
    // The name comes from the installed list: it names a folder inside the
    // packs' folder and nothing else.
    if (pack.name.empty() || pack.name == "." || pack.name == ".." ||
        pack.name.find_first_of("/\\") != std::string::npos) {
        return false;
    }
    // Only the folder registration happens once; a repeated mount still notifies the observer.
    if (m_mounted.count(pack.name) == 0) {
        if (m_folder.empty() || !kesto::stream::StreamManager::GetInstance().AddFolder(
                                    kesto::String(pack.name), m_folder + pack.name, kesto::ci_string())) {
            return false;
        }
        // Recorded only after AddFolder succeeds, so a failed mount can be tried again.
        m_mounted.insert(pack.name);
    }
    if (pack.kind == Pack::kLanguage) m_languagePackMounted = true;
    if (m_observer != nullptr) m_observer->OnPackMounted(pack, refresh);
    return true;
}

// Single failures are ignored and the flag is set regardless, so later retries, or packs added
// since, need `force` or a direct MountPack. The observer must not call AddPack from here, as that
// changes the vector being walked.
void PackManager::MountPacks(bool force) {
    if (!force && m_mountedAll) return;
    for (const Pack& pack : m_packs) {
        if (pack.IsValid()) MountPack(pack, false);
    }
    m_mountedAll = true;
}

const char* PackManager::GetTextFileName(int language) {
    static const char* const kFiles[] = {"texts_en", "texts_fr", "texts_sp", "texts_it", "texts_de",
                                         "texts_br", "texts_jp", "texts_kr", "texts_sc", "texts_ru"};
    // The limit 10 must match the number of names in kFiles.
    return language >= 0 && language < 10 ? kFiles[language] : kFiles[0];
}

void PackManager::LoadTexts(int language) {
    if (m_texts == nullptr) return;
    const kesto::String file(GetTextFileName(language));
    m_texts->Clear();
    for (const Pack& pack : m_packs) {
        // The result is ignored: a pack need not carry a file for this language.
        if (pack.IsValid()) m_texts->LoadTextFileFromFolder(kesto::String(pack.name), file);
    }
    m_texts->LoadTextFile(file);
    m_texts->SetLanguage(language);
}

// The two name tests run in opposite directions. A pack named "lang_2" qualifies because its name
// lies inside the pattern, while the source may be a longer "lang_2_b", whose name contains the
// pattern. The language test comes first and wins for a name that fits both, such as "_2". The
// result refers to a list entry or to `pack` itself.
const Pack& PackManager::ChooseSource(const Pack& pack) const {
    const Pack* language = Newest(m_packs, kLanguagePattern);
    if (language != nullptr && std::string(kLanguagePattern).find(pack.name) != std::string::npos)
        return *language;
    const Pack* sound = Newest(m_packs, kSoundPattern);
    if (sound != nullptr && std::string(kSoundPattern).find(pack.name) != std::string::npos) return *sound;
    return pack;
}

}  // namespace DLC
}  // namespace game
