#include "game/core/graphics/LevelRecord.h"

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

const char* const kLevelFile = "level";
const char* const kLevelKey = "leveldata";

std::int32_t& Value() {
    static std::int32_t value = kInitialTrackingLevelValue;
    return value;
}

}  // namespace

std::int32_t GetTrackingLevelValue() {
    return Value();
}

void SetTrackingLevelValue(std::int32_t value) {
    Value() = value;
    SaveLevelRecord();
}

bool SaveLevelRecord() {
    tamsa::RecordDB database(kesto::System::GetUserFolder(kLevelFile));
    tamsa::Record record(tamsa::Record::TYPE_INT);
    record.SetInt(Value());
    database.Set(kesto::String(kLevelKey), record);
    return database.Save();
}

void LoadLevelRecord() {
    tamsa::RecordDB database(kesto::System::GetUserFolder(kLevelFile));
    database.Load();
    if (!database.Has(kesto::String(kLevelKey))) return;
    const tamsa::Record& record = database.Get(kesto::String(kLevelKey));
    Value() = record.GetType() == tamsa::Record::TYPE_INT ? record.GetInt() : 0;
}

void ResetLevelRecordForTests() {
    Value() = kInitialTrackingLevelValue;
}

}  // namespace game
