#pragma once
// larktool tamsa: scene data files (".btamsa") from and to JSON; the
// description is the data library's (datarecords/tamsa/SceneJson.h).

#include <string>
#include <vector>

namespace larktool {

int RunTamsa(const std::vector<std::string>& args);
extern const char* const kTamsaUsage;

}  // namespace larktool
