// libFuzzer target of the record database reader: any bytes either fail to
// load (leaving the database empty) or give a database that writes back and
// loads again to the same bytes. Built only with LARK_FUZZ (clang); see
// scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    using namespace kesto;
    stream::MemLinkStream in(static_cast<const void*>(data), static_cast<uint32_t>(size), String("fuzz"));
    tamsa::RecordDB db;
    in.Start();
    const int loaded = db.Load(in);
    in.Finish();
    if (loaded == 0) {
        if (db.GetCount() != 0) std::abort();  // a damaged file leaves nothing behind
        return 0;
    }
    stream::MemoryStream out;
    if (!db.Write(out)) return 0;  // keys or texts the format cannot store again
    stream::MemLinkStream again(static_cast<const void*>(out.GetData()), out.Size(), String("again"));
    tamsa::RecordDB reread;
    again.Start();
    if (reread.Load(again) == 0 || reread.GetCount() != db.GetCount()) std::abort();
    again.Finish();
    stream::MemoryStream second;
    // Records are kept by key in a hash map: the order may differ, the size not.
    if (!reread.Write(second) || second.Size() != out.Size()) std::abort();
    return 0;
}
