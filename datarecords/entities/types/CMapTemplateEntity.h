#pragma once
// "MTMP": the template of anything placed on the town map, base of the
// building, decoration, plant, mine and other map templates.

#include <cstdint>
#include <utility>
#include <vector>

#include "datarecords/entities/gen/CMapTemplateGenEntity.h"

class CMapTemplateEntity : public CMapTemplateGenEntity {
public:
    bool IsMapTemplate() const override { return true; }
    virtual bool IsProductionBuilding() const { return false; }
    virtual bool IsCommunityBuilding() const { return false; }
    // Set by the mine template only; no record carries it.
    bool IsMineTemplate() const { return m_isMineTemplate; }
    // MapAnimation as a number (see ParseAnimationNumber).
    int GetMapAnimationNumber() const;
    // The terrain types (bit n: type n) the footprint may not stand on: Byte1.
    std::uint8_t GetForbiddenTerrainMask() const { return static_cast<std::uint8_t>(GetByte1()); }
    // The ids of the terrain conditions the footprint must meet: IntList1.
    const std::vector<int32_t>& GetTerrainConditionIds() const { return m_intList1; }
    void SetTerrainConditionIds(std::vector<int32_t> ids) { m_intList1 = std::move(ids); }

    // Whether a collection of the element also drops the inventory item
    // ItemTemplateId (RollItemDrop) or an item of the collection CollectionId
    // (RollCollectionDrop): never when the chance is 0 or less; otherwise a
    // number from 0 to 99 is drawn and the item drops when the chance (in
    // percent) is not below it, or always when `force` is set.
    bool RollItemDrop(bool force) const { return RollDrop(GetItemDropChance(), force); }
    bool RollCollectionDrop(bool force) const { return RollDrop(GetCollectionDropChance(), force); }

protected:
    bool m_isMineTemplate = false;

private:
    static bool RollDrop(float chance, bool force);
};
