// libFuzzer target: every record's read from arbitrary JSON, as a service's
// reply or a stored transaction would reach it. The first byte picks the
// record; what was read is written and must parse again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "iap/BillingMethod.h"
#include "iap/Result.h"
#include "iap/StoreItem.h"
#include "iap/StoreTransactionInfoCRM.h"
#include "iap/TransactionInfo.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"

namespace {

template <class Record>
void ReadAndWrite(const ovwebtools::JsonReader& reader) {
    Record record;
    record.read(reader);
    ovwebtools::JsonWriter writer;
    record.write(writer);
    ovwebtools::JsonReader again;
    if (again.parse(writer.ToString()) != iap::kOk) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ovwebtools::JsonReader reader(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    switch (data[0] % 7) {
        case 0:
            ReadAndWrite<iap::BillingMethod>(reader);
            break;
        case 1:
            ReadAndWrite<iap::BillingMethodArray>(reader);
            break;
        case 2:
            ReadAndWrite<iap::TransactionInfo>(reader);
            break;
        case 3:
            ReadAndWrite<iap::TransactionInfoExtended>(reader);
            break;
        case 4:
            ReadAndWrite<iap::Result>(reader);
            break;
        case 5:
            ReadAndWrite<iap::StoreItemCRM>(reader);
            break;
        default:
            ReadAndWrite<iap::StoreTransactionInfoCRM>(reader);
            break;
    }
    return 0;
}
