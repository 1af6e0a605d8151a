#pragma once
// "MOIT": a shop item that credits energy, coins, rubies or mana
// (MoneyType 0 energy, 1 coins, 2 rubies, 3 and 4 mana, 5 a product of the
// store, bought with real money).

#include "datarecords/entities/gen/CMoneyItemGenEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"

class CMoneyItemEntity : public CMoneyItemGenEntity {
public:
    enum EMoneyType : int8_t { kEnergy = 0, kCoins = 1, kRubies = 2 };

    bool IsMoneyItem() const override { return true; }
    // The amount a purchase credits: for coins the larger of Amount and
    // AlternativeAmount, otherwise Amount.
    int GetCreditedAmount() const {
        if (GetMoneyType() == kCoins && GetAlternativeAmount() > GetAmount()) return GetAlternativeAmount();
        return GetAmount();
    }
};
