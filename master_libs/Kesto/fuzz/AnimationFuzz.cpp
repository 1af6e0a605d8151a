// libFuzzer target of the animation file reader: any bytes either fail to
// read or give a file that writes back and reads again to the same bytes.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    using namespace kesto;
    stream::MemLinkStream in(static_cast<const void*>(data), static_cast<uint32_t>(size), String("fuzz"));
    anim::AnimationFile file;
    in.Start();
    const bool read = file.Read(in);
    in.Finish();
    if (!read) return 0;
    // What was read may be more than the writer stores (counts past its limits).
    stream::MemoryStream out;
    if (!file.Write(out)) return 0;
    stream::MemLinkStream again(static_cast<const void*>(out.GetData()), out.Size(), String("again"));
    anim::AnimationFile reread;
    again.Start();
    if (!reread.Read(again)) std::abort();
    again.Finish();
    stream::MemoryStream second;
    if (!reread.Write(second) || second.Size() != out.Size() ||
        std::memcmp(second.GetData(), out.GetData(), out.Size()) != 0) {
        std::abort();
    }
    return 0;
}
