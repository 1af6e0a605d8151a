// CExternalQuestManager's pipeline: the feed walk, the quest-file and icon
// downloads into the cache folder, and the device check of a new quest.
// Names from the feed and the quest file are made plain file names (and lower
// case, as the cache folder stores them) before they name a file.

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "game/features/XmlChildReaders.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestText.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 127 in a downloaded name can be.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string CachePath(const std::string& name) {
    return kesto::System::GetCacheFolder(name.c_str());
}

}  // namespace

// Bundles the lookups that ParseQuestFile needs, so the parser itself touches no manager. The
// lambdas capture nothing and fetch the template managers at each call.
game::QuestFileTables CExternalQuestManager::Tables() const {
    game::QuestFileTables tables;
    tables.itemForTrackingId = [](int trackingId) {
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        // Without the zero test, a tracking id of 0 would match the first item whose own tracking
        // id is 0. The result 0 means that no item was found.
        if (templates == nullptr || trackingId == 0) return 0;
        for (const auto& [id, item] : templates->GetItems())
            if (item != nullptr && item->GetTrackingItemId() == trackingId) return static_cast<int>(id);
        return 0;
    };
    // The level must match exactly: for level 5 a condition with value 4 or 6 is left out. Without
    // a manager or a match the list is empty.
    tables.levelConditions = [](int level) {
        std::vector<int> ids;
        if (const TConditionTemplateManager* conditions = TConditionTemplateManager::GetInstance())
            for (const auto& [id, condition] : conditions->GetItems())
                if (condition != nullptr && condition->GetKind() == 0 && condition->GetValue() == level)
                    ids.push_back(static_cast<int>(id));
        return ids;
    };
    tables.questGiverByName = m_services.questGiverByName;
    tables.shareMessage = game::quests::LocalizedText("STR_AA");
    tables.deviceClass = IsTablet() ? 1 : 0;
    return tables;
}

// True says that the text was parsed, not that each entry was handled: ParseFeed can end its walk
// early and reports nothing back.
bool CExternalQuestManager::ReadFeed(const std::string& text) {
    TiXmlDocument document;
    if (!game::ParseOutsideXml(text, game::kMaxFeedBytes, document)) return false;
    ParseFeed(document.RootElement());
    return true;
}

// Works by mark and sweep on the IsFresh flag. A quest is stored with 1, an entry that names it
// sets 0, and the sweep removes those still at 1 and sets the others back to 1. With A and B
// stored and a feed that names only A, A goes to 0 and back to 1, while B is removed.
void CExternalQuestManager::ParseFeed(const TiXmlElement* root) {
    if (root == nullptr) return;
    const game::FeedDevice device = m_services.device ? m_services.device() : game::FeedDevice{};
    for (const game::FeedEntry& entry : game::ReadFeedEntries(*root)) {
        // Skipped before the mark is set, so a stored quest whose entry no longer fits this device
        // counts as absent and is swept.
        if (!game::IsQuestForDevice(entry, device)) continue;
        const std::string& id = entry.title;
        const std::string updated = entry.updated;
        std::string fileName;
        auto stored = m_quests.find(id);
        if (stored == m_quests.end()) {
            // Its quest file is already parsed and its icon is on the way, so a second download
            // would repeat that work.
            if (m_pending.count(id) != 0) continue;
            // An unusable link ends the walk: nothing is swept as stale.
            if (!game::QuestFileNameFromLink(entry.link, fileName)) return;
            // No failure callback: a new quest is neither stored nor pending yet, so there is
            // nothing to undo. The lambda copies id and updated, because the entry is gone by the
            // time a later answer comes.
            StartDownload(
                entry.link, Lower(fileName),
                [this, id, updated](const std::string& name) { OnQuestFileDownloaded(id, updated, name); },
                nullptr);
            continue;
        }
        // Marked before the comparison below, so that an unchanged quest survives the sweep too.
        stored->second.SetIsFresh(0);
        // The texts are compared for equality, not as dates: any difference fetches the quest file
        // again.
        if (entry.updated == stored->second.GetUpdatedText() || m_pending.count(id) != 0) continue;
        if (!game::QuestFileNameFromLink(entry.link, fileName)) {
            RemoveQuest(id);
            return;
        }
        // Unlike for a new quest, a failed download here removes the stored quest, so an outdated
        // version does not stay on offer.
        StartDownload(
            entry.link, Lower(fileName),
            [this, id, updated](const std::string& name) { OnQuestFileDownloaded(id, updated, name); },
            [this, id](const std::string&, const std::string&) { RemoveQuest(id); });
    }
    for (auto it = m_quests.begin(); it != m_quests.end();) {
        // The id is copied and the iterator moved on before RemoveQuest, which can erase this very
        // entry; a reference to its key or an iterator on it would then dangle.
        const std::string id = it->first;
        const bool stale = it->second.GetIsFresh() != 0;
        if (!stale) it->second.SetIsFresh(1);
        ++it;
        if (stale) RemoveQuest(id);
    }
}

// Second stage: turns the quest file into a pending quest and starts its icon download. An
// unreadable or refused file leaves a stored version of the quest as it was, while a file without
// an icon address removes that version as well.
void CExternalQuestManager::OnQuestFileDownloaded(const std::string& id, const std::string& updated,
                                                  const std::string& fileName) {
    std::string text;
    TiXmlDocument document;
    const bool read = kesto::stream::ReadWholeFile(CachePath(fileName), text) &&
                      game::ParseOutsideXml(text, game::kMaxQuestFileBytes, document);
    CExternalQuestEntity parsed;
    parsed.SetQuestKey(id);
    // This is the text ParseFeed compares later, so the same entry does not start another download
    // once the quest is stored.
    parsed.SetUpdatedText(updated);
    parsed.SetSeen(0);
    parsed.SetIsFresh(1);
    if (!read || !game::ParseQuestFile(document.RootElement(), parsed, Tables())) {
        DeleteCacheFile(fileName);
        return;
    }
    // The quest has to be pending before the icon download starts, because OnIconDownloaded finds
    // it there by its id.
    CExternalQuestEntity& pending = m_pending.emplace(id, std::move(parsed)).first->second;
    std::string iconUrl;
    if (!game::ReadXmlChildString(*document.RootElement(), "iconURL", iconUrl) || iconUrl.empty()) {
        RemoveQuest(id);
        m_pending.erase(id);
        DeleteCacheFile(fileName);
        return;
    }
    pending.SetIconUrl(iconUrl);
    const std::string iconName = game::ChooseIconFileName(
        Lower(iconUrl), [](const std::string& name) { return kesto::stream::FileExists(CachePath(name)); },
        m_reservedIconNames);
    // Reserved until the icon arrives or fails. Two icons on the way at once have no file in the
    // cache folder yet, so the file test alone could give both the same name.
    m_reservedIconNames.push_back(iconName);
    StartDownload(
        iconUrl, iconName, [this, id](const std::string& name) { OnIconDownloaded(id, name); },
        [this, id](const std::string& name, const std::string&) { OnIconDownloadFailed(id, name); });
    DeleteCacheFile(fileName);
}

// Last stage: takes the quest out of the pending ones and lets the device check decide. From the
// erase until the answer, the quest lives only in the copy held by the check's callback.
void CExternalQuestManager::OnIconDownloaded(const std::string& id, const std::string& fileName) {
    auto it = m_pending.find(id);
    if (it != m_pending.end()) {
        it->second.SetIconFile(fileName);
        CExternalQuestEntity copy = it->second;
        const std::string code = CodeFor(copy);
        m_pending.erase(it);
        // Taken out separately because copy is moved into the second callback, while the first one
        // still needs the icon's name.
        const std::string icon = copy.GetIconFile();
        // The answer yes means the quest is not wanted on this device: it is dismissed. The answer
        // no stores it. The "new " prefix keeps this key apart from one that is the bare id.
        StartCheck({"new " + id, code,
                    [this, id, icon] {
                        // Never stored: its icon goes, unless a stored quest uses that file.
                        bool used = false;
                        for (const auto& [storedId, stored] : m_quests)
                            used = used || stored.GetIconFile() == icon;
                        if (!used) DeleteIcon(icon);
                        DismissQuest(id);
                    },
                    [this, copy = std::move(copy)] { AddOrUpdateQuest(copy); }});
    }
    // Released even when the quest was no longer pending. The file now exists, so the file test
    // protects the name from here on.
    auto reserved = std::find(m_reservedIconNames.begin(), m_reservedIconNames.end(), fileName);
    if (reserved != m_reservedIconNames.end()) m_reservedIconNames.erase(reserved);
}

// Drops the stored version as well when the icon belonged to an update; for a new quest only the
// pending entry goes.
void CExternalQuestManager::OnIconDownloadFailed(const std::string& id, const std::string& fileName) {
    RemoveQuest(id);
    // As long as the id is pending, ParseFeed passes over it, so this erase is what lets a later
    // feed try the quest again.
    m_pending.erase(id);
    // The name was never written: it is free again.
    auto reserved = std::find(m_reservedIconNames.begin(), m_reservedIconNames.end(), fileName);
    if (reserved != m_reservedIconNames.end()) m_reservedIconNames.erase(reserved);
}
