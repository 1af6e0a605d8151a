#pragma once
// The generic template table: every template type, keyed by template id, in
// one id space.

#include <memory>
#include <vector>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"

class CTemplateManager : public ContentManager<CTemplateManager, CTemplateEntity> {
public:
    // Reads a template table, keyed by template id.
    int LoadTemplates(IRecordInput& input);
    // Loads the template table file `name` from `group`; -1 when it cannot be opened.
    int LoadTemplateFile(const kesto::String& group, const kesto::String& name);
    // Appends every template whose Category equals `category`; -1 selects all.
    void GetTemplatesByCategory(int category, std::vector<std::shared_ptr<CTemplateEntity>>& out) const;
    // The same with a second filter, which accepts only -1: any other value
    // appends nothing.
    void GetTemplatesByCategory(std::vector<std::shared_ptr<CTemplateEntity>>& out, int category,
                                int secondFilter) const;
    // Appends, in id order, every template for which predicate(argument, id) holds.
    void GetTemplatesMatching(std::vector<std::shared_ptr<CTemplateEntity>>& out,
                              bool (*predicate)(const void* argument, int templateId),
                              const void* argument) const;
    // The template's TrackingItemId / TrackingItemType; 0 when the id names none.
    int GetTrackingItemId(int id) const;
    int GetTrackingItemType(int id) const;

private:
    friend class Singleton<CTemplateManager>;
    CTemplateManager() = default;
};
