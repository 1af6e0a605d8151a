#pragma once
// "MKTP": one entry of the shop's price table. Besides its record members it
// keeps the entry's top-ten rank and its content pack, which no record holds.

#include <string>

#include "datarecords/entities/gen/CMarketPriceGenEntity.h"

class CMarketPriceEntity : public CMarketPriceGenEntity {
public:
    int GetTop10Rank() const { return m_top10Rank; }
    void SetTop10Rank(int rank) { m_top10Rank = rank; }
    int GetPackId() const { return m_packId; }
    void SetPackId(int packId) { m_packId = packId; }
    // After a pack's price table is loaded: an entry still without a pack
    // (-2) gets -3 when its Id lies outside 50324..50331 or is 50327, and
    // otherwise `mainPackValue` (the content-pack popups' value for "main").
    void ResolvePackId(int mainPackValue);

    // The form a NameKey is stored in: lower case, spaces and hyphens as
    // underscores ("Big Red-Barn" is "big_red_barn").
    static void NormalizeNameKey(std::string& text);

private:
    static constexpr int kNoPack = -2;
    static constexpr int kNotInPack = -3;

    int m_top10Rank = 0;
    int m_packId = kNoPack;
};
