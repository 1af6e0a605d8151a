#pragma once
// CDLCPopupManager: the content-pack popups ("dlcpopup.data"), keyed by Id.
// Loading a source notes the popup number of that source ("main" for the base
// data, otherwise the pack's name), which the price table links its entries to.

#include <map>
#include <string>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CDLCPopupEntity.h"
#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/String.h"

class CDLCPopupManager : public ContentManager<CDLCPopupManager, CDLCPopupEntity> {
public:
    // The base-data form: reads `file` from "main" and notes its number under "main".
    void LoadData(const kesto::String& file);
    // The pack form: reads `file` from the pack's group and notes its number under the pack's name.
    void LoadData(const kesto::String& pack, const kesto::String& file);

    // The number noted for a source: -3 for "extras" and "extra_content" (any
    // letter case), -1 when nothing is noted.
    int GetPopupNumber(const kesto::String& source) const;

private:
    friend class Singleton<CDLCPopupManager>;
    CDLCPopupManager() = default;

    void LoadFrom(const kesto::String& group, const kesto::String& source, const kesto::String& file);

    std::map<kesto::ci_string, int> m_sourceNumbers;
    std::string m_text1;
    std::string m_text2;
    kesto::String m_name1;
    kesto::String m_name2;
};
