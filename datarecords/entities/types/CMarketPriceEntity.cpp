/*
 * Normalizes name keys in place and settles which pack a price entry belongs to.
 */
#include "datarecords/entities/types/CMarketPriceEntity.h"

void CMarketPriceEntity::NormalizeNameKey(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == ' ' || c == '-') c = '_';
    }
}

void CMarketPriceEntity::ResolvePackId(int mainPackValue) {
    if (m_packId != kNoPack) return;
    const int id = GetId();
    // Id 50326 gets mainPackValue, while 50327, inside the range, gets -3.
    const bool packEntry = id >= 50324 && id <= 50331 && id != 50327;
    m_packId = packEntry ? mainPackValue : kNotInPack;
}
