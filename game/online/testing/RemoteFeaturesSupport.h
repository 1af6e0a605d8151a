/*
 * Loads JSON tables into the game's singleton managers and opens a real shop over them, so that
 * tests can apply a configuration and look at the entities it changes. Each JSON table is first
 * turned into record bytes and then read by the entity readers, which have to be registered before
 * that. The managers are global, so the fixture builds them in SetUp and destroys them in
 * TearDown. The lookup helpers read the managers directly and work only between those two.
 */
#pragma once
// The remote configuration's tests share the demo content's shop, price,
// expansion-price and level tables (data/tables, written by the tool's
// writers) with a shop built over them, and a "game" section as text.

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ExpansionPriceManager.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Session.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/online/remote/CRMGameFeatures.h"
#include "game/prices/MarketPriceManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"

namespace remote_test {

// Answers no to every question about the device, so the shop's content does not depend on where
// the tests run.
class ShopHost : public game::IMarketHost {
public:
    bool IsMapInputActive() const override { return false; }
    bool IsLargeScreen() const override { return false; }
    bool IsLowMemoryDevice() const override { return false; }
};

// A failed ASSERT leaves only this function, not the test that called it, so callers must check
// HasFatalFailure afterwards.
inline void LoadDemoTable(const std::string& name) {
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("tables/" + name + ".json"), spec, error))
        << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(larktool::EntitiesFromJson(spec, bytes, error)) << error;
    CRecordBufferInput input(bytes);
    // The three tables with a manager of their own are picked by name; any other name is loaded as
    // templates.
    const auto byId = [](const auto& entity) { return entity.GetId(); };
    if (name == "marketprice") {
        TMarketPriceManager::CreateInstance()->LoadTable(input, byId);
    } else if (name == "expansionprice") {
        CExpansionPriceEntityManager::CreateInstance()->LoadTable(input, byId);
    } else if (name == "levelupinfo") {
        CLevelUpEntityManager::CreateInstance()->Load(input);
    } else {
        CTemplateManager::CreateInstance()->LoadTemplates(input);
    }
}

// An empty indentation makes the writer put the whole value on one line, which lets tests compare
// it as a plain string.
inline std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// The demo tables and a shop over them; each test starts from them afresh.
class DemoTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        for (const char* name : {"productionbuildingtemplate", "resourcebuildingtemplate",
                                 "decorationtemplate", "marketprice", "expansionprice", "levelupinfo"}) {
            LoadDemoTable(name);
            // Stops before a shop is built over tables that are only partly loaded; `market` then
            // stays null.
            if (HasFatalFailure()) return;
        }
        // The object is not deleted through this pointer: TearDown ends it with
        // CMarket::DestroyInstance.
        market = new CMarket(session);
        market->LoadTemplate();
    }
    // The shop goes first, because its entries point to templates and prices that the managers
    // below it hold.
    void TearDown() override {
        CMarket::DestroyInstance();
        CTemplateManager::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        CExpansionPriceEntityManager::DestroyInstance();
        CLevelUpEntityManager::DestroyInstance();
        CEntityRWRegistry::ResetForTests();
    }

public:
    // The shop's entry named `name`, or a failure.
    CMarketElement* Entry(const std::string& name) const {
        // Entries without a price entity have no name to compare and are passed over.
        for (CMarketElement* entry : market->GetActiveElements())
            if (entry->GetPriceEntity() != nullptr && entry->GetPriceEntity()->GetNameKey() == name)
                return entry;
        ADD_FAILURE() << "no shop entry " << name;
        return nullptr;
    }
    // `name` must be an entry of the shop whose template is a production building.
    const CProductionBuildingTemplateEntity& Production(const std::string& name) const {
        return *dynamic_cast<const CProductionBuildingTemplateEntity*>(Entry(name)->GetTemplate());
    }
    // `position` counts from 0 in the order of the manager's map, not by entity id, and must be
    // below the number of items.
    static const CExpansionPriceEntity& Step(std::size_t position) {
        return *std::next(CExpansionPriceEntityManager::GetInstance()->GetItems().begin(),
                          static_cast<std::ptrdiff_t>(position))
                    ->second;
    }
    static const CLevelUpInfoEntity& Level(std::size_t position) {
        return *std::next(CLevelUpEntityManager::GetInstance()->GetItems().begin(),
                          static_cast<std::ptrdiff_t>(position))
                    ->second;
    }

protected:
    // Declared before `session`, which is initialised from it and refers to it, so the host is
    // built first and destroyed last.
    ShopHost shopHost;
    game::Session session{.marketHost = shopHost};
    CMarket* market = nullptr;
};

// A configuration whose "game" section has the three members given as JSON texts.
inline std::string GameConfig(const std::string& features, const std::string& prices,
                              const std::string& levels) {
    // The texts are pasted in unquoted and must be valid JSON themselves. With "{}", "[]" and "[]"
    // the result is {"expiry": "", "game": {"features": {}, "expansion_prices": [],
    // "level_progression": []}}.
    return R"({"expiry": "", "game": {"features": )" + features + R"(, "expansion_prices": )" + prices +
           R"(, "level_progression": )" + levels + "}}";
}

}  // namespace remote_test
