/*
 * Keeps the tracking level in one static value and mirrors it to a database holding one record.
 * Setting the value writes it out at once, while applying a read database changes the value
 * without saving.
 */
#include "game/core/graphics/LevelRecord.h"

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

const char* const kLevelFile = "level";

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

std::string GetLevelRecordPath() {
    return kesto::System::GetUserFolder(kLevelFile);
}

bool SaveLevelRecord() {
    tamsa::RecordDB database(GetLevelRecordPath());
    tamsa::Record record(tamsa::Record::TYPE_INT);
    record.SetInt(Value());
    database.Set(kesto::String(kLevelRecordKey), record);
    return database.Save();
}

void ApplyLevelRecord(const tamsa::RecordDB& database) {
    // Asked first so that a missing key keeps the current value, instead of becoming the 0 that a
    // record of another type gives.
    if (!database.Has(kesto::String(kLevelRecordKey))) return;
    const tamsa::Record& record = database.Get(kesto::String(kLevelRecordKey));
    Value() = record.GetType() == tamsa::Record::TYPE_INT ? record.GetInt() : 0;
}

void ResetLevelRecordForTests() {
    Value() = kInitialTrackingLevelValue;
}

}  // namespace game
