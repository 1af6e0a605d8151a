// The marketing-action manager's two files in the documents folder: the
// actions' impressions ("CRMActionData.dat", styled JSON, read with comments
// allowed) and the page ids of the last load ("CRMPopup.dat", one a line).
// Both are replaced whole: an interrupted write leaves the previous file.

#include <json/value.h>

#include <string>
#include <vector>

#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace zephra {

// Adds to ids without clearing it. "a\nb\n" and "a\nb" both give a and b, as a final newline
// starts no further line; an empty line in the middle gives an empty id.
void AppendPopupListLines(const std::string& text, std::vector<std::string>& ids) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            ids.push_back(text.substr(start));
            return;
        }
        ids.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Ends each id with a newline, the form AppendPopupListLines reads back unchanged as long as no id
// contains one.
std::string PopupListText(const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids) text += id + '\n';
    return text;
}

// False only for text that cannot be parsed. A readable document without a "data" array leaves the
// actions' impressions as they are.
bool ApplyActionDataText(const std::string& text, std::vector<std::unique_ptr<CrmAction>>& actions) {
    Json::Value root;
    if (!ReadJsonAnswer(text.data(), text.size(), JsonStrictness::kLenient, root)) return false;
    const Json::Value* data = JsonMember(root, "data");
    if (data == nullptr || !data->isArray()) return true;
    // Every entry is offered to every action: the last one an action takes wins.
    for (const std::unique_ptr<CrmAction>& action : actions)
        for (const Json::Value& entry : *data) action->LoadImpressions(entry);
    return true;
}

std::string ActionDataText(const std::vector<std::unique_ptr<CrmAction>>& actions,
                           const std::string& campaignList) {
    Json::Value root(Json::objectValue);
    Json::Value& data = root["data"] = Json::Value(Json::arrayValue);
    root["tags"] = campaignList;
    for (const std::unique_ptr<CrmAction>& action : actions) {
        Json::Value entry = action->SaveImpressions();
        // An action that has no impressions writes no entry, so the file lists only actions with a
        // history.
        if (!entry.isNull()) data.append(std::move(entry));
    }
    return StyledJsonText(root);
}

std::string CrmManager::GetDocumentsPath(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const std::string& folder = m_settings.documentsFolder;
    // An empty result means there is no folder, and the callers then skip the file. "/docs" and
    // "/docs/" lead to the same path.
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Callers hold m_fileLock, so two writes never overlap, but have let go of m_lock.
bool CrmManager::WriteDocument(const std::string& path, const std::string& text) {
    return kesto::stream::WriteFileAtomically(path, text.data(), text.size());
}

// Takes m_fileLock before m_lock, the order Initialize and Shutdown use too; a caller already
// holding m_lock would reverse it and could deadlock. m_fileLock is not recursive, so code holding
// it must not call this. The text is built under m_lock and written after its release.
int CrmManager::SaveActionData() {
    std::lock_guard<std::mutex> files(m_fileLock);
    std::string path, text;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        path = GetDocumentsPath(kActionDataFile);
        text = ActionDataText(m_actions, m_campaignList);
    }
    if (path.empty()) return kNotWritten;
    return WriteDocument(path, text) ? kOk : kNotWritten;
}

std::string CrmManager::GetActionDataText() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return ActionDataText(m_actions, m_campaignList);
}

// Takes only m_lock, because Load runs this while Initialize already holds m_fileLock. The actions
// must exist by now, since entries are offered to them and not kept.
int CrmManager::LoadActionData() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const std::string path = GetDocumentsPath(kActionDataFile);
    std::string text;
    if (path.empty() || !kesto::stream::ReadWholeFile(path, text)) return kNotRead;
    return ApplyActionDataText(text, m_actions) ? kOk : kNotRead;
}

// Locks and writes in the same order as SaveActionData.
void CrmManager::SavePopupList() {
    std::lock_guard<std::mutex> files(m_fileLock);
    std::string path, text;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        path = GetDocumentsPath(kPopupListFile);
        text = PopupListText(m_storedPopupIds);
    }
    if (!path.empty()) WriteDocument(path, text);
}

// Appends to m_storedPopupIds, which Load has emptied beforehand. Without a folder or a readable
// file the list stays as it is.
void CrmManager::LoadPopupList() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const std::string path = GetDocumentsPath(kPopupListFile);
    std::string text;
    if (path.empty() || !kesto::stream::ReadWholeFile(path, text)) return;
    AppendPopupListLines(text, m_storedPopupIds);
}

}  // namespace zephra
