/*
 * Packs a file into LZMA data or unpacks one, reporting each failure through Fail. RunLzma checks
 * the argument count and the action word first, so both workers can index args[1] and args[2]
 * directly. Packing holds the whole input and the whole result in memory, while unpacking joins
 * two file streams through a converter that a list runs.
 */
#include "tools/larktool/LzmaVerb.h"

#include <filesystem>
#include <string>

#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/LzmaCodec.h"
#include "master_libs/Kesto/stream/LzmaStreamConverter.h"
#include "master_libs/Kesto/stream/StreamConverterList.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

namespace {

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

int LzmaPack(const std::vector<std::string>& args) {
    std::string data;
    if (kesto::stream::IsDirectory(args[1]) != 0 || !ReadFileBytes(args[1], data)) {
        return Fail("cannot read " + args[1]);
    }
    if (data.size() > kesto::stream::GetLzmaSizeLimit()) return Fail(args[1] + ": too large to pack");
    std::string packed;
    if (!kesto::stream::LzmaPack(Bytes(data), data.size(), packed)) return Fail("cannot pack " + args[1]);
    if (!WriteFileBytes(args[2], packed)) return Fail("cannot write " + args[2]);
    return 0;
}

int LzmaUnpack(const std::vector<std::string>& args) {
    if (kesto::stream::IsDirectory(args[1]) != 0) return Fail("cannot read " + args[1]);
    std::error_code ec;
    // Must come before OUT is opened for writing, while IN is still untouched. With the error_code
    // overload a missing OUT gives false instead of an exception, so a new file passes.
    if (std::filesystem::equivalent(args[1], args[2], ec)) return Fail("IN and OUT are the same file");
    // Paths are used exactly as given: Open does not lower-case them.
    auto* input = new kesto::stream::FileStream();
    if (!input->Open(args[1], kesto::stream::FileStream::kRead)) {
        delete input;
        return Fail("cannot read " + args[1]);
    }
    auto* output = new kesto::stream::FileStream();
    if (!output->Open(args[2], kesto::stream::FileStream::kWrite)) {
        delete input;
        delete output;
        return Fail("cannot write " + args[2]);
    }
    bool ok = false;
    {
        kesto::stream::StreamConverterList list(0x10000, 0x20000);
        // The failure paths above delete the streams by hand; from here the converter holds them
        // and this function deletes neither.
        list.Add(new kesto::stream::LzmaStreamConverter(input, output));
        ok = list.Run();
    }
    if (!ok) {
        // A failed run may already have written part of OUT, so the file is removed rather than
        // left looking complete.
        kesto::stream::RemoveFile(args[2]);
        return Fail(args[1] + ": damaged or truncated LZMA data");
    }
    return 0;
}

}  // namespace

int RunLzma(const std::vector<std::string>& args) {
    if (args.size() != 3 || (args[0] != "pack" && args[0] != "unpack")) {
        return Fail("usage: larktool lzma pack|unpack IN OUT");
    }
    return args[0] == "pack" ? LzmaPack(args) : LzmaUnpack(args);
}

}  // namespace larktool
