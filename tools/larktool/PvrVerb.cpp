/*
 * Turns images into the bytes of a PVR version 2 texture and describes such bytes as JSON. RunPvr
 * picks one of three forms from the first argument. The plain form and "build" both end in a list
 * of RGBA faces, which Build hands to the encoder together with a format; "dump" goes the other
 * way, through PvrToJson. A failed build travels up as a false result with a text in `error`, and
 * a bad file as a "problem" member. RunPvr prints either one and returns 1, while wrong usage
 * returns 2.
 */
#include "tools/larktool/PvrVerb.h"

#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using kesto::video::PvrFormat;
using kesto::video::PvrHeader;
using kesto::video::PvrImage;

const char* const kPvrUsage =
    "    IMAGE.png OUT.pvr [--format rgba8888|rgb888|rgb565|rgba4444|rgba5551|l8|la88] [--mips] [--cube]\n"
    "    build SPEC.json OUT.pvr\n"
    "    dump FILE.pvr";

namespace {

int Usage() {
    std::fprintf(stderr, "usage: larktool pvr\n%s\n", kPvrUsage);
    return 2;
}

// Stores the text and yields false, so that a caller can report and leave in a single return
// statement.
bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
}

// A picture of one colour: "fill" as "#rrggbb" or "#rrggbbaa", "width" and
// "height" from 1 to 1024.
bool FillImage(const Json::Value& spec, PvrImage& out, std::string& error) {
    const Json::Value& fill = spec["fill"];
    const std::string text = fill.isString() ? fill.asString() : std::string();
    // The length is tested first, so an empty text is not indexed, and the digits are checked here
    // so that std::stoul below has nothing to throw about.
    const bool hex = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                     text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex) return Fail(error, "\"fill\" must be #rrggbb or #rrggbbaa");
    // Both sides are checked before either is converted; the limit keeps the pixels within 1024 *
    // 1024 * 4 = 4194304 bytes.
    for (const char* side : {"width", "height"}) {
        const Json::Value& v = spec[side];
        if (!v.isInt() || v.asInt() < 1 || v.asInt() > 1024)
            return Fail(error, std::string("\"") + side + "\" must be a whole number from 1 to 1024");
    }
    // Alpha starts opaque and stays so when the text has six digits.
    std::uint8_t rgba[4] = {0, 0, 0, 0xFF};
    // Pair i starts at 1 + 2 * i: "#ff8000" gives 255, 128 and 0 and stops at i = 3, as 7 is not
    // below the length 7. With nine characters, i = 3 reads the alpha.
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(std::stoul(text.substr(1 + 2 * i, 2), nullptr, 16));
    out.width = static_cast<std::uint32_t>(spec["width"].asInt());
    out.height = static_cast<std::uint32_t>(spec["height"].asInt());
    out.rgba.clear();
    for (std::uint32_t i = 0; i < out.width * out.height; ++i)
        out.rgba.insert(out.rgba.end(), rgba, rgba + 4);
    return true;
}

// The faces of one texture: the image itself, or the strip's six faces.
bool Faces(const std::string& path, bool cube, std::vector<PvrImage>& faces, std::string& error) {
    PvrImage image;
    if (!LoadImageFile(path, image, error)) return false;
    if (!cube) {
        faces.assign(1, std::move(image));
        return true;
    }
    return SplitCubeStrip(image, faces, error);
}

bool Build(const std::vector<PvrImage>& faces, const std::string& formatName, bool mips, bool cube,
           std::vector<std::uint8_t>& out, std::string& error) {
    // Looking the name up here gives the command line and the JSON description the same check and
    // the same message.
    const PvrFormat* format = kesto::video::FindPvrFormatByName(formatName);
    if (format == nullptr) return Fail(error, "unknown format \"" + formatName + "\"");
    return kesto::video::BuildPvr(faces, *format, mips, cube, out, &error);
}

}  // namespace

bool LoadImageFile(const std::string& path, PvrImage& out, std::string& error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds. `channels` receives the
    // file's own count, so the size below uses 4 and not that variable.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        return Fail(error, path + ": " + (reason != nullptr ? reason : "cannot be read"));
    }
    out.width = static_cast<std::uint32_t>(width);
    out.height = static_cast<std::uint32_t>(height);
    // Widening the first factor makes the whole product a size_t. The pixels are copied because
    // stb_image's buffer is freed next.
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

bool SplitCubeStrip(const PvrImage& strip, std::vector<PvrImage>& faces, std::string& error) {
    const std::uint32_t side = strip.height;
    // A strip of height 0 and width 0 would pass the 6:1 test, so it is refused separately.
    if (side == 0 || strip.width != side * 6)
        return Fail(error, "a cube strip is six square faces side by side");
    // Fresh faces drop whatever the vector held, which matters because rows are appended below.
    faces.assign(6, PvrImage());
    for (std::uint32_t f = 0; f < 6; ++f) {
        PvrImage& face = faces[f];
        face.width = face.height = side;
        for (std::uint32_t y = 0; y < side; ++y) {
            // Skips y full strip rows, then f faces, at four bytes a pixel. With side 2 the strip
            // is 12 wide, and row 1 of face 1 starts at (1 * 12 + 1 * 2) * 4 = 56 and gives 8
            // bytes.
            const auto row = strip.rgba.begin() + (static_cast<std::size_t>(y) * strip.width + f * side) * 4;
            face.rgba.insert(face.rgba.end(), row, row + static_cast<std::ptrdiff_t>(side) * 4);
        }
    }
    return true;
}

bool PvrFromJson(const Json::Value& spec, const std::string& folder, std::vector<std::uint8_t>& out,
                 std::string& error) {
    if (!spec.isObject()) return Fail(error, "the description must be an object");
    // get returns a value of its own; binding it to a const reference keeps it alive to the end of
    // the function.
    const Json::Value& formatValue = spec.get("format", "rgba8888");
    if (!formatValue.isString()) return Fail(error, "\"format\" must be a format name");
    const std::string format = formatValue.asString();
    for (const char* flag : {"mips", "cube"}) {
        // An absent flag is fine and means false below, but a flag written as null is refused.
        if (spec.isMember(flag) && !spec[flag].isBool()) {
            return Fail(error, std::string("\"") + flag + "\" must be true or false");
        }
    }
    const bool mips = spec.get("mips", false).asBool();
    // Absolute paths are used as they stand. With folder "art", "grass.png" becomes
    // "art/grass.png"; an empty folder leaves the path relative to the working directory.
    const auto resolve = [&](const Json::Value& path) {
        const std::filesystem::path p(path.asString());
        return p.is_absolute() ? p.string() : (std::filesystem::path(folder) / p).string();
    };
    std::vector<PvrImage> faces;
    bool cube = spec.get("cube", false).asBool();
    // The sources are tried in this order, so "faces" wins over "image" and "image" over "fill".
    // Six faces make a cube map even if "cube" says false.
    if (spec.isMember("faces")) {
        const Json::Value& list = spec["faces"];
        if (!list.isArray() || list.size() != 6) return Fail(error, "\"faces\" names six images");
        cube = true;
        for (const Json::Value& path : list) {
            if (!path.isString()) return Fail(error, "\"faces\" names six images");
            PvrImage face;
            if (!LoadImageFile(resolve(path), face, error)) return false;
            faces.push_back(std::move(face));
        }
    } else if (spec.isMember("image") && spec["image"].isString()) {
        if (!Faces(resolve(spec["image"]), cube, faces, error)) return false;
    } else if (spec.isMember("fill")) {
        PvrImage image;
        if (!FillImage(spec, image, error)) return false;
        faces.assign(1, std::move(image));
    } else {
        return Fail(error, "the description names no \"image\", \"faces\" or \"fill\"");
    }
    return Build(faces, format, mips, cube, out, error);
}

Json::Value PvrToJson(const std::vector<std::uint8_t>& bytes) {
    Json::Value json;
    PvrHeader h;
    if (!kesto::video::ReadPvrHeader(bytes.data(), bytes.size(), h)) {
        json["problem"] = "not a PVR version 2 file";
        return json;
    }
    const PvrFormat* format = kesto::video::FindPvrFormat(h.PixelType());
    json["width"] = h.width;
    json["height"] = h.height;
    json["pixelType"] = h.PixelType();
    // A type without a known name is shown as null; its number is still in "pixelType".
    json["format"] = format != nullptr && format->name != nullptr ? Json::Value(format->name) : Json::Value();
    json["flags"] = h.flags;
    json["mipCount"] = h.mipCount;
    json["cube"] = h.IsCubeMap();
    json["alphaFlag"] = (h.flags & kesto::video::kPvrFlagAlpha) != 0;
    json["dataLength"] = h.dataLength;
    json["bitsPerPixel"] = h.bitsPerPixel;
    json["surfaces"] = h.surfaceCount;
    Json::Value masks(Json::arrayValue);
    for (const std::uint32_t m : {h.redMask, h.greenMask, h.blueMask, h.alphaMask}) masks.append(m);
    json["masks"] = masks;
    std::string problem;
    // The layout check and the level sizes below both need a format, so an unknown one ends the
    // description here, without "levels".
    if (format == nullptr) {
        json["problem"] = "a pixel type the texture cannot upload";
        return json;
    }
    // A bad layout is noted but does not stop the listing, so the caller still gets the levels the
    // header claims.
    if (!kesto::video::ValidatePvrLayout(h, *format, bytes.size(), &problem)) json["problem"] = problem;
    Json::Value levels(Json::arrayValue);
    std::uint32_t w = h.width;
    std::uint32_t ht = h.height;
    // mipCount does not count the base level: 0 lists one level and 3 lists four. The second bound
    // keeps a damaged header from making a huge list.
    for (std::uint32_t i = 0; i <= h.mipCount && i <= kesto::video::kPvrMaxMipCount; ++i) {
        Json::Value level;
        level["width"] = w;
        level["height"] = ht;
        level["bytes"] =
            static_cast<Json::UInt64>(kesto::video::PvrLevelBytes(*format, h.bitsPerPixel, w, ht));
        levels.append(level);
        // Sides halve separately and stop at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
        w = w > 1 ? w / 2 : 1;
        ht = ht > 1 ? ht / 2 : 1;
    }
    json["levels"] = levels;
    return json;
}

int RunPvr(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    std::vector<std::uint8_t> out;
    std::string error;
    // "dump" and "build" are taken as commands before image names, so an image file with such a
    // name has to be given as "./dump".
    if (args[0] == "dump") {
        if (args.size() != 2) return Usage();
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool pvr: cannot read %s\n", args[1].c_str());
            return 1;
        }
        const Json::Value json = PvrToJson(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        // A file that is no good texture is an error like any other verb's, on stderr.
        if (json.isMember("problem")) {
            std::fprintf(stderr, "larktool pvr: %s: %s\n", args[1].c_str(),
                         OneLine(json["problem"].asString()).c_str());
            return 1;
        }
        std::fputs(WriteJson(json).c_str(), stdout);
        return 0;
    }
    std::string target;
    if (args[0] == "build") {
        if (args.size() != 3) return Usage();
        Json::Value spec;
        // Image paths in the description are resolved against the description's own folder, not
        // the working directory.
        const std::string folder = std::filesystem::path(args[1]).parent_path().string();
        if (!ReadJsonFile(args[1], spec, error) || !PvrFromJson(spec, folder, out, error)) {
            std::fprintf(stderr, "larktool pvr: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        target = args[2];
    } else {
        if (args.size() < 2) return Usage();
        std::string format = "rgba8888";
        bool mips = false;
        bool cube = false;
        // Arguments 0 and 1 are the image and the target, so options start at 2. A repeated
        // --format keeps the last one.
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--mips") {
                mips = true;
            } else if (args[i] == "--cube") {
                cube = true;
            } else if (args[i] == "--format" && i + 1 < args.size()) {
                // Steps over the format name so that the loop does not read it as an option; a
                // trailing --format without a name ends in the usage text.
                format = args[++i];
            } else {
                return Usage();
            }
        }
        std::vector<PvrImage> faces;
        if (!Faces(args[0], cube, faces, error) || !Build(faces, format, mips, cube, out, error)) {
            std::fprintf(stderr, "larktool pvr: %s: %s\n", args[0].c_str(), OneLine(error).c_str());
            return 1;
        }
        target = args[1];
    }
    // Both building forms meet here with complete bytes, so a failed build leaves an existing
    // target untouched.
    if (!WriteFileBytes(target, std::string(out.begin(), out.end()))) {
        std::fprintf(stderr, "larktool pvr: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}

}  // namespace larktool
