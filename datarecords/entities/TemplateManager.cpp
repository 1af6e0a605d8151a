/*
 * Fills the shared template table and selects from it by category or by a caller's predicate. Both
 * loaders key rows by template id, which the id lookups and the predicate rely on. The selecting
 * methods append to `out` without clearing it, so results can be gathered over several calls.
 */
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
        // As -1 is the wildcard, templates whose own Category is -1 cannot be selected separately.
        if (category == -1 || entry.second->GetCategory() == category) out.push_back(entry.second);
    }
}

void CTemplateManager::GetTemplatesByCategory(std::vector<std::shared_ptr<CTemplateEntity>>& out,
                                              int category, int secondFilter) const {
    if (secondFilter == -1) GetTemplatesByCategory(category, out);
}

void CTemplateManager::GetTemplatesMatching(std::vector<std::shared_ptr<CTemplateEntity>>& out,
                                            bool (*predicate)(const void* argument, int templateId),
                                            const void* argument) const {
    // A missing predicate selects nothing, not everything.
    if (predicate == nullptr) return;
    for (const auto& entry : GetItems()) {
        // The predicate is a plain function pointer, so `argument` carries the caller's state to
        // it unchanged.
        if (predicate(argument, entry.first)) out.push_back(entry.second);
    }
}

int CTemplateManager::GetTrackingItemId(int id) const {
    std::shared_ptr<CTemplateEntity> t = GetItemById(id);
    // A result of 0 does not tell an unknown id from a template that stores 0.
    return t ? t->GetTrackingItemId() : 0;
}

int CTemplateManager::GetTrackingItemType(int id) const {
    std::shared_ptr<CTemplateEntity> t = GetItemById(id);
    return t ? t->GetTrackingItemType() : 0;
}
