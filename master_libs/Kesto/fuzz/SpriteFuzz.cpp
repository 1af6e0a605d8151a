// libFuzzer target of the sprite file reader: any bytes either fail to read
// or give tables that Check accepts and that write back and read again to
// the same bytes. Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteTables.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    using namespace kesto;
    stream::MemLinkStream in(static_cast<const void*>(data), static_cast<uint32_t>(size), String("fuzz"));
    Pellis::SpriteFile file;
    in.Start();
    const bool read = file.Read(in);
    in.Finish();
    if (!read) return 0;
    if (file.Check() != nullptr) std::abort();  // a read file passed Check
    stream::MemoryStream out;
    if (!file.Write(out)) std::abort();
    stream::MemLinkStream again(static_cast<const void*>(out.GetData()), out.Size(), String("again"));
    Pellis::SpriteFile reread;
    again.Start();
    if (!reread.Read(again)) std::abort();
    again.Finish();
    stream::MemoryStream second;
    if (!reread.Write(second) || second.Size() != out.Size() ||
        std::memcmp(second.GetData(), out.GetData(), out.Size()) != 0) {
        std::abort();
    }
    // The loaded tables answer their queries inside their bounds.
    Pellis::SpriteTables tables;
    stream::MemLinkStream load(static_cast<const void*>(data), static_cast<uint32_t>(size), String("tables"));
    if (tables.Load(&load)) {
        // Every frame and animation, and one past each end.
        core::Rectf rect;
        for (int frame = -1; frame <= tables.GetFrameCount() && frame < 64; ++frame) {
            for (int n = -1; n <= tables.GetFModuleCount(frame) && n < 64; ++n) {
                tables.GetFModuleRect(rect, frame, n, 1.0f, 2.0f, n & 7, 0.5f, 0.5f);
            }
            tables.GetFrameRect(rect, frame, 0.0f, 0.0f, frame & 7, 0.0f, 0.0f);
            (void)tables.GetFrameModuleBounds(frame);
            float x = 0.0f, y = 0.0f;
            for (int n = 0; n <= tables.GetFrameMarkerCount(frame) && n < 64; ++n)
                tables.GetFrameMarkerPos(frame, n, x, y);
        }
        for (int anim = -1; anim <= tables.GetAnimCount() && anim < 64; ++anim) {
            for (int n = -1; n <= tables.GetAFrameCount(anim) && n < 64; ++n) {
                tables.GetAFrameRect(rect, anim, n, 0.0f, 0.0f, 0, 0.0f, 0.0f);
                tables.ApplyAFrameFlip(rect, anim, n);
            }
        }
    }
    return 0;
}
