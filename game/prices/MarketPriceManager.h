#pragma once
// TMarketPriceManager: the shop's price table ("marketprice.data"), keyed by
// Id. Each load links the entries it brought in to the content pack of their
// source, through the popup number the popup manager noted for that source.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "master_libs/Kesto/core/String.h"

class TMarketPriceManager : public ContentManager<TMarketPriceManager, CMarketPriceEntity> {
public:
    // The base-data form: every entry still unlinked gets -3 when its Id lies
    // outside 50324..50331 or is 50327, else the number noted for "main".
    // The first entry read for an Id stays. Returns the table's size after
    // the file, or -1 when the file cannot be opened (nothing is changed).
    int LoadData(const kesto::String& file);
    // The pack form: every entry still unlinked gets the number noted for the
    // pack. Returns as the base-data form does.
    int LoadData(const kesto::String& pack, const kesto::String& file);

private:
    friend class Singleton<TMarketPriceManager>;
    TMarketPriceManager() = default;
};
