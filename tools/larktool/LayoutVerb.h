#pragma once
// larktool's "layout" verb: a window layout "level<N>.layers" to and from a
// readable JSON description. Elements are listed in file order (their index);
// each names its type and its parameters by meaning:
//
// {"elements": [
//   {"name": "panel", "type": "colour", "x": 0, "y": 0, "width": 960, "height": 640,
//    "colour": "#80000000", "stretch": {"h": "centre", "v": "middle"}},
//   {"name": "ok_up", "type": "sprite", "id": 3, "x": 400, "y": 500, "slot": 1, "frame": 2},
//   {"name": "ok", "type": "zone", "x": 400, "y": 500, "width": 160, "height": 60, "normal": "ok_up"}]}
//
// References to other elements ("clip", "normal", "pressed") take an id or the
// name of an element that has one. "words" sets any word by number last
// ({"10": 1}); dumps use it for words without a meaning and for lengths past
// the type's own.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/format/LayoutFile.h"

namespace larktool {

int RunLayout(const std::vector<std::string>& args);
extern const char* const kLayoutUsage;

// The records of a description; false with a one-line message in `error`.
bool LayoutFromJson(const Json::Value& json, std::vector<game::LayoutRecord>& records, std::string& error);
Json::Value LayoutToJson(const std::vector<game::LayoutRecord>& records);
// The file bytes of a description; false with a message in `error`.
// `untinted`: framed boxes written with white tints (their alpha kept), so
// they draw in their frame's own colours.
bool BuildLayoutBytes(const Json::Value& json, std::vector<std::uint8_t>& bytes, std::string& error,
                      bool untinted = false);
// Sets the parameters a patch names over the description's elements, by
// element index: {"elements": {"116": {"y": 170, "size": 800}}} (the play
// set's own placements of some texts); a parameter set to null is removed,
// so an element can change its kind. False, the description untouched,
// with a one-line message for a patch that is not such an object or names an
// element the description lacks.
bool ApplyLayoutPatch(Json::Value& json, const Json::Value& patch, std::string& error);

}  // namespace larktool
