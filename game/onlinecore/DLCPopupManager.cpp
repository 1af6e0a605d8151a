#include "game/onlinecore/DLCPopupManager.h"

#include "master_libs/Kesto/stream/StreamManager.h"

void CDLCPopupManager::LoadFromBaseData(const kesto::String& file) {
    LoadFrom(kesto::stream::StreamManager::GetMainGroup(), "main", file);
}

void CDLCPopupManager::LoadFromPack(const kesto::String& pack, const kesto::String& file) {
    LoadFrom(pack, pack, file);
}

void CDLCPopupManager::LoadFrom(const kesto::String& group, const kesto::String& source,
                                const kesto::String& file) {
    // The source's number comes from its own records (the lowest id), before
    // any of them is hidden by an id an earlier source already holds; the
    // file is read once and its records join the table as a second read would.
    Map own;
    if (GetLoader().Load<CDLCPopupEntity>(group, file, own) < 0) return;
    for (const auto& entry : own) {
        m_sourceNumbers.emplace(source.cistr(), entry.second->GetInt1());
        GetTable().emplace(entry.first, entry.second);
    }
}

int CDLCPopupManager::GetContentNumberForPack(const kesto::String& source) const {
    const kesto::ci_string name = source.cistr();
    if (name == "extras" || name == "extra_content") return -3;
    auto it = m_sourceNumbers.find(name);
    return it != m_sourceNumbers.end() ? it->second : -1;
}

bool CDLCPopupManager::SelectPopup() {
    const CDLCPopupEntity* newest = nullptr;
    for (const auto& [id, popup] : GetItems()) {
        if (popup == nullptr || popup->GetInt1() <= -1) continue;
        if (newest == nullptr || popup->GetInt1() > newest->GetInt1()) newest = popup.get();
    }
    if (newest == nullptr) return false;
    m_selectedFolder = newest->GetSpriteFolder();
    m_selectedSprite = newest->GetSprite();
    m_selectedTitle = kesto::String(newest->GetString1());
    m_selectedText = kesto::String(newest->GetString2());
    constexpr const char* kNone = "STR_AA";
    return newest->GetString1() != kNone && newest->GetString2() != kNone;
}
