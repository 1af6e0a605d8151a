#include "datarecords/entities/TemplateManager.h"

int CTemplateManager::LoadTemplates(IRecordInput& input) {
    return LoadTable(input, [](const CTemplateEntity& t) { return t.GetId(); });
}

int CTemplateManager::LoadTemplateFile(const kesto::String& group, const kesto::String& name) {
    return LoadFile(group, name, [](const CTemplateEntity& t) { return t.GetId(); });
}

void CTemplateManager::GetTemplatesByCategory(int category,
                                              std::vector<std::shared_ptr<CTemplateEntity>>& out) const {
    for (const auto& entry : GetItems()) {
        if (category == -1 || entry.second->GetCategory() == category) out.push_back(entry.second);
    }
}

int CTemplateManager::GetTrackingItemId(int id) const {
    std::shared_ptr<CTemplateEntity> t = GetItemById(id);
    return t ? t->GetTrackingItemId() : 0;
}

int CTemplateManager::GetTrackingItemType(int id) const {
    std::shared_ptr<CTemplateEntity> t = GetItemById(id);
    return t ? t->GetTrackingItemType() : 0;
}
