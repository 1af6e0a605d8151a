/*
 * Turns JSON table descriptions into loaded entity managers and gives the pet tests a wall clock
 * they move by hand. Records are grouped by tag, written to bytes with larktool's entity writer
 * and read into the manager of their tag, so StartPetTables, which registers the entity readers,
 * comes before a load. Time sits in one counter shared by the whole process, which SetNow writes
 * and the installed time source reads. StopPetTables takes down the managers and the time source
 * again.
 */
#include "game/pets/testing/PetTestSupport.h"

#include <json/value.h>

#include <filesystem>
#include <map>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/PetTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/core/framework/GameClock.h"
#include "game/prices/MarketPriceManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"

namespace pettest {
namespace {

std::int64_t g_nowMs = 0;
std::int64_t NowMs() {
    return g_nowMs;
}

template <class TManager>
void LoadInto(IRecordInput& input) {
    TManager::CreateInstance()->LoadTable(input, [](const auto& entity) { return entity.GetId(); });
}

void LoadRecords(const std::string& tag, const Json::Value& records) {
    Json::Value table;
    table["records"] = records;
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed ASSERT returns from this function alone: the test is marked as failed, but LoadSpec
    // still goes on to the next tag.
    ASSERT_TRUE(larktool::EntitiesFromJson(table, bytes, error)) << error;
    CRecordBufferInput input(bytes);
    if (tag == "PETW") return LoadInto<CPetLevelStatsManager>(input);
    if (tag == "PETZ") return LoadInto<CPetAvatarManager>(input);
    if (tag == "PETY") return LoadInto<CPetInTownManager>(input);
    if (tag == "PETX") return LoadInto<CPetLevelUpPortraitManager>(input);
    if (tag == "PETI") return LoadInto<CPetPhotoManager>(input);
    if (tag == "MKTP") return LoadInto<TMarketPriceManager>(input);
    // Tags without a branch above end here. The care tables reach this call once each for PETB,
    // PETF, PETT and PETU, so their templates have to add up in one manager.
    CTemplateManager::CreateInstance()->LoadTemplates(input);
}

void LoadSpec(const Json::Value& spec) {
    // Records of one tag are collected first, so a spec may mix tags freely and each tag still
    // makes a single load.
    std::map<std::string, Json::Value> byTag;
    for (const Json::Value& record : spec["records"]) byTag[record["tag"].asString()].append(record);
    for (const auto& [tag, records] : byTag) LoadRecords(tag, records);
}

}  // namespace

void LoadTables(const std::string& json) {
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(json, spec, error)) << error;
    LoadSpec(spec);
}

void LoadDemoTables() {
    for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath("tables"))) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("pet", 0) != 0 && name != "marketprice") continue;
        Json::Value spec;
        std::string error;
        ASSERT_TRUE(larktool::ReadJsonFile(entry.path().string(), spec, error)) << error;
        LoadSpec(spec);
    }
}

void StartPetTables(std::int64_t seconds) {
    CEntityRWRegistry::ResetForTests();
    RegisterGameEntityReaders();
    // The time is set before the source is switched, so a reading through NowMs does not see what
    // an earlier test left.
    SetNow(seconds);
    kesto::SystemImpl::SetTimeSource(&NowMs);
}

void StopPetTables() {
    CTemplateManager::DestroyInstance();
    TMarketPriceManager::DestroyInstance();
    CPetLevelStatsManager::DestroyInstance();
    CPetAvatarManager::DestroyInstance();
    CPetInTownManager::DestroyInstance();
    CPetLevelUpPortraitManager::DestroyInstance();
    CPetPhotoManager::DestroyInstance();
    CLevelUpEntityManager::DestroyInstance();
    kesto::SystemImpl::SetTimeSource(nullptr);
    CEntityRWRegistry::ResetForTests();
}

void SetNow(std::int64_t seconds) {
    g_nowMs = seconds * 1000;
}

void PetTest::SetUp() {
    StartPetTables(kStart);
}

void PetTest::TearDown() {
    StopPetTables();
}

std::int64_t PetTest::Now() {
    return g_nowMs / 1000;
}

}  // namespace pettest
