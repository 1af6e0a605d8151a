#pragma once
// "EXQT": a quest downloaded from the quest feed. Its share link is built on
// the link service's host that the game configures (see ShareLink.h).

#include "datarecords/entities/gen/CExternalQuestGenEntity.h"

class CExternalQuestEntity : public CExternalQuestGenEntity {
public:
    // ShareLink is the redirect link of this game ("BRMR").
    CExternalQuestEntity();

    // Points ShareLink at the promoted game of a device class (0 phone, 1
    // tablet): the element of PromotedGameCodes for it. False, and the link
    // unchanged, when the class or its code is missing.
    bool SharePromotedGame(int deviceClass);
};
