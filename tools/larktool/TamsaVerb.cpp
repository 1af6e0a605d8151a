/*
 * Converts scene descriptions in JSON to scene files and back, optionally recolouring particle
 * keyframes on the way. A build reads the description into one JSON tree, lets TintParticles edit
 * that tree in place, and then hands it to BuildTamsa, so the output is written after the earlier
 * steps have succeeded. TintParticles checks the whole colours table before TintTemplates walks
 * the scene, and uses the counts from that walk to reject names that matched nothing. A dump takes
 * the file's bytes through DumpTamsa to standard output. RunTamsa returns 0 on success, 1 after a
 * reported failure and 2 for arguments it does not recognise.
 */
#include "tools/larktool/TamsaVerb.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "datarecords/tamsa/SceneJson.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using tamsa::BuildTamsa;
using tamsa::DumpTamsa;

const char* const kTamsaUsage =
    "    build SPEC.json OUT.btamsa [--particles COLOURS.json]\n    dump FILE.btamsa";

namespace {

// A keyframe's colour as the scene description writes it (0xAARRGGBB text,
// a number, or none for opaque white); false when it is none of these.
bool KeyframeColour(const Json::Value& colour, std::uint32_t& argb) {
    argb = 0xFFFFFFFFu;
    if (colour.isNull()) return true;
    // A negative number, or one above 32 bits, is not a UInt and falls through to the string test,
    // which refuses it.
    if (colour.isUInt()) {
        argb = colour.asUInt();
        return true;
    }
    if (!colour.isString()) return false;
    const std::string text = colour.asString();
    char* end = nullptr;
    // With base 16 strtoul takes the "0x" prefix as optional, so "0x80FF0000" and "80FF0000" give
    // the same value.
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    // Empty text needs its own test because `end` then already points at the terminator. Where
    // unsigned long has 64 bits, "1FFFFFFFF" parses whole and is stopped by the range test.
    if (text.empty() || *end != '\0' || value > 0xFFFFFFFFul) return false;
    argb = static_cast<std::uint32_t>(value);
    return true;
}

// Every keyframe of the particle templates under `node` that `colours`
// names takes its colour, keeping the keyframe's own alpha; each name found
// is counted in `tinted`.
bool TintTemplates(Json::Value& node, const std::map<std::string, std::uint32_t>& colours,
                   std::map<std::string, int>& tinted, std::string& error) {
    if (node.isArray()) {
        for (Json::Value& child : node)
            if (!TintTemplates(child, colours, tinted, error)) return false;
        return true;
    }
    if (!node.isObject()) return true;
    // The object test comes before the name lookup below, since jsoncpp does not allow a member
    // lookup on a text, number or array.
    const bool particles = node.isMember("particles") && node["particles"].isObject();
    const auto found = particles ? colours.find(node["particles"]["name"].asString()) : colours.end();
    if (found != colours.end()) {
        // Counted once per template, before its keyframes are looked at, so a template without
        // keyframes still counts as found.
        ++tinted[found->first];
        // A malformed emitter or keyframe is left for the build to report.
        for (Json::Value& emitter : node["particles"]["emitters"]) {
            if (!emitter.isObject()) continue;
            for (Json::Value& keyframe : emitter["keyframes"]) {
                if (!keyframe.isObject()) continue;
                std::uint32_t argb = 0;
                if (!KeyframeColour(keyframe["color"], argb))
                    return Fail(error, found->first, "a keyframe's \"color\" must be 0xAARRGGBB");
                char text[16];
                // The table's colours come from six digits and have a zero top byte, so the OR
                // leaves alpha alone: 0x80FFFFFF tinted with "#ff0000" becomes "0x80FF0000". A
                // keyframe without a colour counts as opaque white and becomes "0xFFFF0000".
                std::snprintf(text, sizeof(text), "0x%08X", (argb & 0xFF000000u) | found->second);
                keyframe["color"] = text;
            }
        }
    }
    // The walk goes on below a tinted node too, so templates nested inside it are reached.
    // getMemberNames returns its own list, which edits to the node do not disturb.
    for (const std::string& member : node.getMemberNames())
        if (!TintTemplates(node[member], colours, tinted, error)) return false;
    return true;
}

// The colours file: {"TEMPLATE NAME": "#rrggbb", ...}, every name a particle
// template of the scene being built.
bool TintParticles(const std::string& path, Json::Value& scene, std::string& error) {
    Json::Value table;
    if (!ReadJsonFile(path, table, error)) return false;
    if (!table.isObject()) return Fail(error, path, "expected an object of template names");
    std::map<std::string, std::uint32_t> colours;
    for (const std::string& name : table.getMemberNames()) {
        const std::string text = table[name].isString() ? table[name].asString() : "";
        // The size test comes first and makes text[0] and begin() + 1 valid. The lambda takes
        // unsigned char because isxdigit is undefined for negative values.
        if (text.size() != 7 || text[0] != '#' ||
            !std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
            return Fail(error, path + ": " + name, "expected \"#rrggbb\"");
        colours[name] = static_cast<std::uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
    }
    std::map<std::string, int> tinted;
    if (!TintTemplates(scene, colours, tinted, error)) return false;
    // This has to wait for the whole walk, as a template may sit anywhere in the scene.
    for (const auto& [name, colour] : colours)
        if (tinted.count(name) == 0)
            return Fail(error, path + ": " + name, "no particle template of that name");
    return true;
}

}  // namespace

int RunTamsa(const std::vector<std::string>& args) {
    const bool tint = args.size() == 5 && args[3] == "--particles";
    if ((args.size() == 3 || tint) && args[0] == "build") {
        Json::Value spec;
        std::string error;
        std::string bytes;
        // The order matters: tinting changes `spec`, so it must come before BuildTamsa reads it.
        // The first step that fails ends the chain and leaves its message in `error`.
        if (!ReadJsonFile(args[1], spec, error) || (tint && !TintParticles(args[4], spec, error)) ||
            !BuildTamsa(spec, bytes, error)) {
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
        // The stream is given the address and length of `bytes`, which therefore stays alive and
        // unchanged until DumpTamsa has returned.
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
