#include "tools/larktool/TamsaVerb.h"

#include <cstdio>

#include "datarecords/tamsa/SceneJson.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using tamsa::BuildTamsa;
using tamsa::DumpTamsa;

const char* const kTamsaUsage = "    build SPEC.json OUT.btamsa\n    dump FILE.btamsa";

int RunTamsa(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        std::string error;
        std::string bytes;
        if (!ReadJsonFile(args[1], spec, error) || !BuildTamsa(spec, bytes, error)) {
            std::fprintf(stderr, "larktool tamsa build: %s\n", OneLine(error).c_str());
            return 1;
        }
        if (!WriteFileBytes(args[2], bytes)) {
            std::fprintf(stderr, "larktool tamsa build: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool tamsa dump: cannot read %s\n", args[1].c_str());
            return 1;
        }
        kesto::stream::MemLinkStream stream(static_cast<const void*>(bytes.data()),
                                            static_cast<std::uint32_t>(bytes.size()), kesto::String(args[1]));
        Json::Value out;
        std::string error;
        if (!DumpTamsa(stream, out, error)) {
            std::fprintf(stderr, "larktool tamsa dump: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        std::fputs(WriteJson(out).c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool tamsa\n%s\n", kTamsaUsage);
    return 2;
}

}  // namespace larktool
