/*
 * Keeps one int in memory for quick reads and writes it through to a record database on each set;
 * the getter reads the memory copy alone.
 */
#include "datarecords/entities/TrackingLevel.h"

#include "datarecords/tamsa/Record.h"
#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/System.h"

namespace {
int g_trackingLevel = 0;
}  // namespace

void SetTrackingLevelValue(int value) {
    g_trackingLevel = value;
    tamsa::RecordDB db(kesto::System::GetUserFolder("level"));
    tamsa::Record record(tamsa::Record::TYPE_INT);
    record.SetInt(value);
    db.Set("leveldata", record);
    db.Save();
}

int GetTrackingLevelValue() {
    return g_trackingLevel;
}
