#pragma once
// "CDTP": a condition that quests and other content name by id. What it tests
// depends on its Kind: 0 the player's level reaches Value; 1 the quest
// counter of Param reaches Value (at least 1); 2 season Param applies today;
// 3 the content pack of the pack entry Param is usable; 4 the device has a
// video camera. Any other kind never holds.

#include "datarecords/entities/gen/CConditionTemplateGenEntity.h"

// The game state a condition looks at; the quest manager supplies it.
class IConditionState {
public:
    virtual ~IConditionState() = default;
    virtual int GetPlayerLevel() const = 0;
    // The quest manager's counter of `id`.
    virtual int GetQuestCounter(int id) const = 0;
    // Whether the content-pack manager holds a usable pack numbered `packId`.
    virtual bool HasUsablePack(int packId) const = 0;
    virtual bool HasVideoCamera() const = 0;
};

class CConditionTemplateEntity : public CConditionTemplateGenEntity {
public:
    enum EKind : int8_t { kLevel = 0, kQuestCounter = 1, kSeason = 2, kContentPack = 3, kVideoCamera = 4 };

    // Whether the condition holds in `state`. Kind 3 finds its pack number in
    // the pack table (TDLCTemplateManager); an unknown entry never holds.
    bool Holds(const IConditionState& state) const;
};
