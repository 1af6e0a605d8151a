// libFuzzer target for the readers of outside content: packed libraries
// (index, factory, entry streams) and LZMA-alone data (packed entries and the
// converter). Every input is tried as both. Built only with LARK_FUZZ (clang);
// run it with scripts/fuzz.sh.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/CiString.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LibStreamFactory.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/LzmaStreamConverter.h"
#include "master_libs/Kesto/stream/MemLinkLzmaStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamConverterList.h"

namespace {

using namespace kesto::stream;

// Reads a stream every way a loader might; the sanitizers judge the result.
void Exercise(IStream& s) {
    s.Start();
    const uint32_t size = s.Size();
    uint8_t buf[97];
    uint32_t total = 0;
    for (uint32_t got; (got = s.Read(buf, sizeof(buf))) != 0;) total += got;
    if (total != 0 && total != size) std::abort();  // reads must agree with Size
    s.SeekBeg(size / 2);
    const uint8_t* half = s.Map(size - size / 2, false);
    if (half != nullptr && size != 0) {
        volatile uint8_t sink = half[0] ^ half[size - size / 2 - 1];
        (void)sink;
    }
    s.Unmap();
    s.SeekCur(-7);
    s.Read(buf, sizeof(buf));
    if (s.Map(size + 1, false) != nullptr) std::abort();  // never past the end
    s.Finish();
}

void AsLibrary(const uint8_t* data, size_t size) {
    std::vector<LibEntry> entries;
    if (size <= UINT32_MAX && ReadLibraryIndex(data, static_cast<uint32_t>(size), entries)) {
        for (size_t i = 0; i < entries.size() && i < 16; ++i) {
            IStream* s = LibStreamFactory::MakeEntryStream(data + entries[i].offset, entries[i].length, "e");
            Exercise(*s);
            delete s;
        }
    }
    // The factory itself maps a file: give it one in memory.
    static const int fd = memfd_create("lib", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return;
    LibStreamFactory factory("/proc/self/fd/" + std::to_string(fd), "*");
    std::vector<kesto::ci_string> names;
    factory.GetFileList(names, "*");
    if (names.size() > entries.size()) std::abort();
    for (size_t i = 0; i < names.size() && i < 16; ++i) {
        IStream* s = factory.Open(kesto::String(names[i]));
        if (s == nullptr) std::abort();
        Exercise(*s);
        if (!factory.Close(s)) std::abort();
    }
}

void AsLzma(const uint8_t* data, size_t size) {
    MemLinkLzmaStream entry(data, static_cast<uint32_t>(size), "x");
    const uint8_t* whole = entry.Map(entry.Size(), false);
    std::string mapped;
    if (whole != nullptr) mapped.assign(reinterpret_cast<const char*>(whole), entry.Size());
    entry.Unmap();

    MemoryStream* out = new MemoryStream("out");
    StreamConverterList list(61, 37);  // odd sizes, so every loop path runs
    list.Add(new LzmaStreamConverter(new MemoryStream(data, static_cast<uint32_t>(size), "in"), out));
    const bool ok = list.Run();
    // Both readers see one decoder: they must agree.
    if (ok != (whole != nullptr) && entry.Size() != 0) std::abort();
    if (ok && whole != nullptr && std::memcmp(out->GetData(), mapped.data(), mapped.size()) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Keep each run small: a hostile header may declare up to the limit.
    SetLzmaSizeLimit(1u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    AsLibrary(data, size);
    AsLzma(data, size);
    return 0;
}
