/*
 * Turns JSON text into scene file bytes and loads such bytes into a TamsaFile from memory, so
 * tests need no files on disk.
 */
#pragma once
// Scene files for tests, written from JSON by larktool's tamsa writer.

#include <gtest/gtest.h>

#include <string>

#include "datarecords/tamsa/TamsaFile.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TamsaVerb.h"

namespace tamsa {
namespace testing {

inline std::string Build(const std::string& json) {
    Json::Value spec;
    std::string error;
    // A failed EXPECT_TRUE is recorded but does not stop Build, so the caller still gets a string,
    // possibly empty.
    EXPECT_TRUE(larktool::ParseJson(json, spec, error)) << error;
    std::string bytes;
    EXPECT_TRUE(larktool::BuildTamsa(spec, bytes, error)) << error;
    return bytes;
}

inline bool LoadBytes(TamsaFile& file, const std::string& bytes) {
    kesto::stream::MemLinkStream stream(static_cast<const void*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()), "scene");
    return file.Load(stream);
}

}  // namespace testing
}  // namespace tamsa
