/*
 * Builds a quest's share link, at first for this game's code and later for a promoted game's.
 */
#include "datarecords/entities/types/CExternalQuestEntity.h"

#include "datarecords/entities/ShareLink.h"

CExternalQuestEntity::CExternalQuestEntity() {
    SetShareLink(MakeShareLink("BRMR"));
}

bool CExternalQuestEntity::SharePromotedGame(int deviceClass) {
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    if (deviceClass < 0 || deviceClass > 1 || static_cast<size_t>(deviceClass) >= m_promotedGameCodes.size())
        return false;
    const std::string& code = m_promotedGameCodes[static_cast<size_t>(deviceClass)];
    if (code.empty()) return false;
    SetShareLink(MakeShareLink(code));
    return true;
}
