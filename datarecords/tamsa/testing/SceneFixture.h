/*
 * Turns a scene written as JSON text into the bytes of a scene file and loads such bytes into a
 * TamsaFile, so tests need no files on disk. Build parses the text and passes the value to
 * BuildTamsa; LoadBytes puts a memory stream over the result for TamsaFile::Load.
 */
#pragma once
// Scene files for tests, written from JSON by the library's scene file writer.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <string>

#include "datarecords/tamsa/SceneJson.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"

namespace tamsa {
namespace testing {

inline bool ParseJson(const std::string& text, Json::Value& out, std::string& error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &out, &error);
}

inline std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    return Json::writeString(builder, value);
}

inline std::string Build(const std::string& json) {
    Json::Value spec;
    std::string error;
    // EXPECT is used because gtest's ASSERT macros need a void function. A failure is recorded
    // with its error text, but Build still goes on and returns whatever bytes it has.
    EXPECT_TRUE(ParseJson(json, spec, error)) << error;
    std::string bytes;
    EXPECT_TRUE(BuildTamsa(spec, bytes, error)) << error;
    return bytes;
}

inline bool LoadBytes(TamsaFile& file, const std::string& bytes) {
    kesto::stream::MemLinkStream stream(static_cast<const void*>(bytes.data()),
                                        static_cast<std::uint32_t>(bytes.size()), "scene");
    return file.Load(stream);
}

}  // namespace testing
}  // namespace tamsa
