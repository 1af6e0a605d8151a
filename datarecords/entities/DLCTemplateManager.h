#pragma once
// The content-pack table ("dlctemplate.data"), keyed by Id.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CDLCTemplateEntity.h"

class TDLCTemplateManager : public ContentManager<TDLCTemplateManager, CDLCTemplateEntity> {
public:
    // Reads the table, keyed by Id.
    int Load(IRecordInput& input) {
        return LoadTable(input, [](const CDLCTemplateEntity& e) { return e.GetId(); });
    }

private:
    friend class Singleton<TDLCTemplateManager>;
    TDLCTemplateManager() = default;
};
