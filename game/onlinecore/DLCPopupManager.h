#pragma once
// CDLCPopupManager: the content-pack popups ("dlcpopup.data"), keyed by Id.
// Loading a source notes the popup number of that source ("main" for the base
// data, otherwise the pack's name), which the price table links its entries to.
// The popup number is the content's: a greater one is newer content.

#include <map>
#include <string>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CDLCPopupEntity.h"
#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/core/String.h"

class CDLCPopupManager : public ContentManager<CDLCPopupManager, CDLCPopupEntity> {
public:
    // The base-data form: reads `file` from "main" and notes its number under "main".
    void LoadFromBaseData(const kesto::String& file);
    // The pack form: reads `file` from the pack's group and notes its number under the pack's name.
    void LoadFromPack(const kesto::String& pack, const kesto::String& file);

    // The number noted for a source: -3 for "extras" and "extra_content" (any
    // letter case), -1 when nothing is noted.
    int GetContentNumberForPack(const kesto::String& source) const;

    // Picks the popup of the newest content (the greatest number above -1;
    // of equal numbers the lowest id) and keeps its sprite folder, sprite,
    // title key and text key. False, keeping the last choice, when no popup
    // has a number; false too when either key is the placeholder "STR_AA".
    bool SelectPopup();
    const std::string& GetSelectedFolder() const { return m_selectedFolder; }
    const std::string& GetSelectedPicturePath() const { return m_selectedSprite; }
    const kesto::String& GetSelectedTitleKey() const { return m_selectedTitle; }
    const kesto::String& GetSelectedMessageKey() const { return m_selectedText; }

private:
    friend class Singleton<CDLCPopupManager>;
    CDLCPopupManager() = default;

    void LoadFrom(const kesto::String& group, const kesto::String& source, const kesto::String& file);

    std::map<kesto::ci_string, int> m_sourceNumbers;
    std::string m_selectedFolder;
    std::string m_selectedSprite;
    kesto::String m_selectedTitle;
    kesto::String m_selectedText;
};
