#include "datarecords/entities/types/CMarketPriceEntity.h"

void CMarketPriceEntity::NormalizeNameKey(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == ' ' || c == '-') c = '_';
    }
}
