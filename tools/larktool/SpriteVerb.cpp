/*
 * Turns JSON descriptions into sprite files and back, draws sprites with or without the play set's
 * art, packs several sprites onto one texture page and reports which frames still lack art.
 * RunSprite picks the verb from the first argument and hands "coverage" and "page" on to Coverage
 * and PackSpritePage. For "build", SpriteFromJson fills one SpriteFile table by table and lets its
 * Check judge the result; SpriteToJson goes the other way for "dump". Helpers return false with a
 * message in `error`, which RunSprite or Coverage prints to stderr. The exit status is 0 for
 * success, 1 for a failure and 2 for wrong arguments.
 */
#include "tools/larktool/SpriteVerb.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteTypes.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/Atlas.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PlayArt.h"
#include "tools/larktool/PvrVerb.h"
#include "tools/larktool/SpriteArt.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using kesto::Pellis::SpriteFile;

namespace {

// Returns 2, so that a script can tell a wrong command line from a job that failed with 1.
int Usage() {
    std::fprintf(stderr, "usage: larktool sprite\n%s\n", kSpriteUsage);
    return 2;
}

// The entries of an optional array member; false when it is not an array.
bool Entries(const Json::Value& spec, const char* key, const Json::Value*& out, std::string& error) {
    // Reading a missing member of a const Json::Value gives a shared null value, so `out` is a
    // usable pointer even then. Null has size 0, so the table readers loop zero times over it.
    // Otherwise `out` points into `spec`, which has to outlive it.
    out = &spec[key];
    if (out->isNull() || out->isArray()) return true;
    return Fail(error, key, "expected an array");
}

// Names an element in error messages, such as "modules[3]", counting from 0 as the tables do.
std::string At(const char* table, Json::ArrayIndex i) {
    return std::string(table) + "[" + std::to_string(i) + "]";
}

// Appends to `out` as it goes, so after a failure the modules before the faulty one are already
// there. The same holds for the other table readers below.
bool ReadModules(const Json::Value& list, SpriteFile& out, std::string& error) {
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("modules", i);
        const Json::Value& m = list[i];
        if (!CheckMembers(m, path, {"type", "marker", "x", "y", "width", "height"}, error)) return false;
        SpriteFile::Module module;
        if (!ReadInt(m, "type", 0, 255, module.type, path, error)) return false;
        if (!m["marker"].isNull()) {
            if (!m["marker"].isBool()) return Fail(error, path + ".marker", "expected true or false");
            if (m["marker"].asBool()) {
                // A marker may be written as "marker": true, as "type": 253, or as both. This
                // refuses "marker": true beside some other type, such as 0, instead of silently
                // replacing it.
                if (!m["type"].isNull() && module.type != kesto::Pellis::kMarkerModuleType) {
                    return Fail(error, path, "a marker has type 253");
                }
                module.type = kesto::Pellis::kMarkerModuleType;
            }
        }
        // Stands after the "marker" member is resolved so that it covers both spellings of a
        // marker. It tests for presence, not value: even "width": 0 is refused.
        if (module.type == kesto::Pellis::kMarkerModuleType &&
            (!m["width"].isNull() || !m["height"].isNull())) {
            return Fail(error, path, "a marker has no width or height");
        }
        if (!ReadInt(m, "x", 0, 65535, module.x, path, error) ||
            !ReadInt(m, "y", 0, 65535, module.y, path, error) ||
            !ReadInt(m, "width", 0, 65535, module.width, path, error) ||
            !ReadInt(m, "height", 0, 65535, module.height, path, error)) {
            return false;
        }
        out.modules.push_back(module);
    }
    return true;
}

// Each entry places one module, by its number, at an offset that may be negative.
bool ReadFrameModules(const Json::Value& list, SpriteFile& out, std::string& error) {
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("frameModules", i);
        const Json::Value& e = list[i];
        if (!CheckMembers(e, path, {"module", "x", "y", "flags"}, error)) return false;
        SpriteFile::FModule entry;
        std::int32_t module = 0;
        // The range spans both the signed and the unsigned reading of 16 bits, so it is read into
        // a wider integer first and narrowed below.
        if (!ReadInt(e, "module", -32768, 65535, module, path, error) ||
            !ReadInt(e, "x", -32768, 32767, entry.x, path, error) ||
            !ReadInt(e, "y", -32768, 32767, entry.y, path, error) ||
            !ReadInt(e, "flags", 0, 255, entry.flags, path, error)) {
            return false;
        }
        // Negative numbers wrap into the upper half: -1 is stored as 65535. SpriteToJson casts
        // back to a signed number, so 65535 is dumped as -1 and reads in again as the same bits.
        entry.module = static_cast<std::uint16_t>(module);
        out.frameModules.push_back(entry);
    }
    return true;
}

// Offsets are signed but sizes are not, so a rectangle may start left of or above its origin but
// cannot have a negative extent.
bool ReadRects(const Json::Value& list, SpriteFile& out, std::string& error) {
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("frameRects", i);
        const Json::Value& r = list[i];
        if (!CheckMembers(r, path, {"x", "y", "width", "height"}, error)) return false;
        SpriteFile::Rect rect;
        if (!ReadInt(r, "x", -32768, 32767, rect.x, path, error) ||
            !ReadInt(r, "y", -32768, 32767, rect.y, path, error) ||
            !ReadInt(r, "width", 0, 65535, rect.width, path, error) ||
            !ReadInt(r, "height", 0, 65535, rect.height, path, error)) {
            return false;
        }
        out.rects.push_back(rect);
    }
    return true;
}

// A frame is a run of entries in the frame module table. "first" may be left out when the runs
// follow each other: counts 2, 3 and 1 start at 0, 2 and 5.
bool ReadFrames(const Json::Value& list, SpriteFile& out, std::string& error) {
    unsigned next = 0;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("frames", i);
        const Json::Value& f = list[i];
        if (!CheckMembers(f, path, {"count", "first", "rects"}, error)) return false;
        SpriteFile::Frame frame;
        // Preset before ReadInt, so that a "first" in the description can replace it. The clamp
        // matters because `next` can reach 65535 + 255 = 65790, which the cast alone would turn
        // into 254, a plausible but wrong start.
        frame.firstModule = static_cast<std::uint16_t>(next > 65535 ? 65535 : next);
        if (!ReadInt(f, "count", 0, 255, frame.moduleCount, path, error) ||
            !ReadInt(f, "first", 0, 65535, frame.firstModule, path, error) ||
            !ReadInt(f, "rects", 0, 255, frame.rectCount, path, error)) {
            return false;
        }
        // Taken from the start finally used, so an explicit "first" also moves the frames after
        // it: "first": 10 with "count": 2 makes the next default 12.
        next = frame.firstModule + frame.moduleCount;
        out.frames.push_back(frame);
    }
    return true;
}

bool ReadAFrames(const Json::Value& list, SpriteFile& out, std::string& error) {
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("animationFrames", i);
        const Json::Value& a = list[i];
        if (!CheckMembers(a, path, {"frame", "time", "x", "y", "flags"}, error)) return false;
        SpriteFile::AFrame aframe;
        if (!ReadInt(a, "frame", 0, 255, aframe.frame, path, error) ||
            !ReadInt(a, "time", 0, 255, aframe.time, path, error) ||
            !ReadInt(a, "x", -32768, 32767, aframe.x, path, error) ||
            !ReadInt(a, "y", -32768, 32767, aframe.y, path, error) ||
            !ReadInt(a, "flags", 0, 255, aframe.flags, path, error)) {
            return false;
        }
        out.aframes.push_back(aframe);
    }
    return true;
}

// Works like ReadFrames, with runs of animation frames in place of runs of frame modules.
bool ReadAnimations(const Json::Value& list, SpriteFile& out, std::string& error) {
    unsigned next = 0;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("animations", i);
        const Json::Value& a = list[i];
        if (!CheckMembers(a, path, {"count", "first"}, error)) return false;
        SpriteFile::Animation animation;
        // The same clamp as in ReadFrames: a running sum past 65535 stays there instead of
        // wrapping round to a low index.
        animation.firstFrame = static_cast<std::uint16_t>(next > 65535 ? 65535 : next);
        if (!ReadInt(a, "count", 0, 255, animation.frameCount, path, error) ||
            !ReadInt(a, "first", 0, 65535, animation.firstFrame, path, error)) {
            return false;
        }
        next = animation.firstFrame + animation.frameCount;
        out.animations.push_back(animation);
    }
    return true;
}

// Values pass through int, which holds the 8-bit and 16-bit fields given here. The 32-bit sprite
// flags might not fit, so SpriteToJson assigns those directly.
Json::Value Object(std::initializer_list<std::pair<const char*, int>> members) {
    Json::Value obj(Json::objectValue);
    for (const auto& [key, value] : members) obj[key] = value;
    return obj;
}

// A power of two has a single bit set, and n - 1 flips it and those below: 8 & 7 is 0, while 12 &
// 11 is 8. Zero would pass that test too, so it is ruled out first.
bool IsPowerOfTwo(std::uint32_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// One sprite of a page: its tables, its texture's header and texels.
struct PagedSprite {
    // The path as given: it names the sprite in messages, and its file name is used again for the
    // output.
    std::string path;
    SpriteFile file;
    // Its headerLength says where the texels start within `bytes`.
    kesto::video::PvrHeader header;
    std::string bytes;  // the whole texture file
};

// Reads the sprite and then the texture that belongs to its file name, and refuses whatever
// PackSpritePage could not copy texel by texel.
bool LoadPagedSprite(const std::string& path, PagedSprite& out, std::string& error) {
    out.path = path;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return Fail(error, path, "cannot read it");
    kesto::stream::MemLinkStream in(static_cast<const void*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), kesto::String(path));
    if (!out.file.Read(in)) return Fail(error, path, "not a sprite file");
    // The modules of a sprite that names a page already hold coordinates on that page, so shifting
    // them a second time would point them at the wrong texels.
    if (!out.file.page.empty()) return Fail(error, path, "already on page " + out.file.page);
    const std::string texture = SpriteFile::TextureNameFor(path);
    if (!ReadFileBytes(texture, out.bytes)) return Fail(error, texture, "cannot read it");
    const auto* data = reinterpret_cast<const std::uint8_t*>(out.bytes.data());
    const kesto::video::PvrFormat* format = nullptr;
    std::string why;
    // The order of these tests matters: the pixel type means something only once the header is
    // read, and the format pointer is dereferenced only once it is known not to be null. Just the
    // last test can fill `why`, so the first two end in "not a texture".
    if (!kesto::video::ReadPvrHeader(data, out.bytes.size(), out.header) ||
        (format = kesto::video::FindPvrFormat(out.header.PixelType())) == nullptr ||
        !kesto::video::ValidatePvrLayout(out.header, *format, out.bytes.size(), &why)) {
        return Fail(error, texture, why.empty() ? "not a texture" : why);
    }
    // PackSpritePage copies whole rows of one image that starts right after the header, at
    // bitsPerPixel / 8 bytes a texel. Compressed blocks, further mip levels or more surfaces do
    // not fit that copy.
    if (format->compressed || out.header.mipCount != 0 || out.header.IsCubeMap() ||
        out.header.surfaceCount != 1) {
        return Fail(error, texture, "only a single uncompressed level without mipmaps goes on a page");
    }
    // A page copies what wrapping gave at the texture's edges, which only a
    // texture with sides of powers of two has.
    if (!IsPowerOfTwo(out.header.width) || !IsPowerOfTwo(out.header.height)) {
        return Fail(error, texture, "its sides are not powers of two");
    }
    return true;
}

// The page has one header for all its textures and their texels are copied byte for byte without
// conversion, so flags, depth and channel masks must agree. Sizes may differ and are not compared.
bool SameLayout(const kesto::video::PvrHeader& a, const kesto::video::PvrHeader& b) {
    return a.flags == b.flags && a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask &&
           a.greenMask == b.greenMask && a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

// "3, 5-9" for frame numbers in order.
std::string FrameList(const std::vector<std::size_t>& frames) {
    // Each pass takes the longest run of consecutive numbers from i to j and goes on after it. For
    // 3, 5, 6, 7, 8, 9 the first pass writes "3" and the second "5-9". A run of two is written as
    // a range as well, such as "4-5".
    std::string out;
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
        out += (out.empty() ? "" : ", ") + std::to_string(frames[i]) +
               (j > i ? "-" + std::to_string(frames[j]) : std::string());
        i = j + 1;
    }
    return out;
}

// Compared with whole lines, so the heading in the notes must match it exactly, down to trailing
// blanks.
constexpr const char* kExceptHeading = "## Sprites the play set leaves as placeholders";

// The rows "| `name` | reason |" of that section of `path`, by name.
bool ReadExceptions(const std::string& path, std::map<std::string, std::string>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    bool inside = false, found = false;
    while (std::getline(in, line)) {
        // Any second-level heading opens or closes the section. A deeper one ("### ") does not
        // match this prefix and leaves the reader where it is.
        if (line.rfind("## ", 0) == 0) {
            inside = line == kExceptHeading;
            found = found || inside;
            continue;
        }
        // Prose, the table's heading row and its rule do not begin with a bar, a blank and a
        // backquote, so they are passed over.
        if (!inside || line.rfind("| `", 0) != 0) continue;
        // The name starts at 3, just after the bar, blank and backquote. In "| `hero` | no art yet
        // |" the closing backquote is at 7 and the next bar at 9, which leaves " no art yet |" to
        // be trimmed to "no art yet".
        const std::size_t end = line.find('`', 3);
        const std::size_t bar = end == std::string::npos ? end : line.find('|', end);
        std::string reason = bar == std::string::npos ? "" : line.substr(bar + 1);
        // For a reason of blanks alone find_first_not_of gives npos, and the erase empties the
        // string. The steps below cope with that: back() is guarded, and npos + 1 is 0.
        reason.erase(0, reason.find_first_not_of(" "));
        if (!reason.empty() && reason.back() == '|') reason.pop_back();
        reason.erase(reason.find_last_not_of(" ") + 1);
        if (end == std::string::npos || reason.empty()) {
            error = path + ": a row without a sprite name and its reason: " + line;
            return false;
        }
        // If a name has several rows, the last one gives the reason.
        out[line.substr(3, end - 3)] = reason;
    }
    // A missing heading is an error, so that renaming it in the notes is not taken for an empty
    // list. A section that is there but has no rows is accepted.
    if (!found) {
        error = path + " has no section \"" + std::string(kExceptHeading + 3) + "\"";
        return false;
    }
    return true;
}

// Expects the art table in args[1] and a folder of descriptions in args[2], which RunSprite's
// argument count ensures. Faults in the art are collected and reported at the end, so one run
// shows them all; a file or folder that cannot be read stops it at once.
int Coverage(const std::vector<std::string>& args) {
    std::string error;
    PlayArt art;
    if (!art.Load(args[1], error)) {
        std::fprintf(stderr, "larktool sprite: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
        return 1;
    }
    bool pictures = false, except = false;
    std::map<std::string, std::string> reasons;
    std::vector<std::string> folders = {args[2]};
    // "--folder" and "--except" may be repeated and add up. Either one without a value after it
    // fails its condition and ends in the usage text.
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--pictures") {
            pictures = true;
        } else if (args[i] == "--folder" && i + 1 < args.size()) {
            folders.push_back(args[++i]);
        } else if (args[i] == "--except" && i + 1 < args.size()) {
            except = true;
            if (!ReadExceptions(args[++i], reasons, error)) {
                std::fprintf(stderr, "larktool sprite: %s\n", OneLine(error).c_str());
                return 1;
            }
        } else {
            return Usage();
        }
    }
    std::vector<std::filesystem::path> sources;
    for (const std::string& folder : folders) {
        std::error_code failed;
        // When the folder cannot be opened, the error code is set and the iterator starts at its
        // end. The loop then does nothing, and the check below it reports the folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
            if (entry.path().extension() == ".json") sources.push_back(entry.path());
        }
        if (failed) {
            std::fprintf(stderr, "larktool sprite: cannot list %s\n", folder.c_str());
            return 1;
        }
    }
    // A directory is listed in no particular order, so sorting keeps the report the same from run
    // to run. The whole path is compared, so the sprites of one folder stay together.
    std::sort(sources.begin(), sources.end());
    SpriteCoverage total;
    std::size_t incomplete = 0;
    std::vector<std::string> faults;
    // `names` holds the sprites that have a description, for the cross-checks after the loop;
    // `painted` holds the packages that have already had their one trial drawing.
    std::set<std::string> names, painted;
    for (const std::filesystem::path& source : sources) {
        // The file name without its extension is the key under which the art table and the
        // exception list know the sprite.
        const std::string name = source.stem().string();
        names.insert(name);
        Json::Value spec;
        SpriteCoverage c;
        if (!ReadJsonFile(source.string(), spec, error) || !CountSpriteArt(spec, art, name, c, error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", source.c_str(), OneLine(error).c_str());
            return 1;
        }
        // The string behind the last argument is a temporary, which lives until the printf call is
        // complete, so its c_str() is valid there. It must not be moved into a pointer variable
        // before the call.
        std::printf("%s: %zu frames: %zu pictures, %zu drawn, %zu images, %zu unused, %zu placeholders%s\n",
                    name.c_str(), c.frames, c.pictures, c.drawn, c.images, c.unused, c.placeholders.size(),
                    c.placeholders.empty() ? "" : (" (frames " + FrameList(c.placeholders) + ")").c_str());
        total.frames += c.frames;
        total.pictures += c.pictures;
        total.drawn += c.drawn;
        total.images += c.images;
        total.unused += c.unused;
        // The frame numbers of different sprites are run together here, so just the count is
        // meaningful in the total.
        total.placeholders.insert(total.placeholders.end(), c.placeholders.begin(), c.placeholders.end());
        incomplete += c.placeholders.empty() ? 0 : 1;
        const bool listed = reasons.count(name) != 0;
        // This pair keeps the exception list exact in both directions: a sprite with placeholders
        // needs a reason, and one without any must not be listed.
        if (except && !c.placeholders.empty() && !listed)
            faults.push_back(name + " has " + std::to_string(c.placeholders.size()) +
                             " placeholder frames (" + FrameList(c.placeholders) +
                             ") and no reason in the art notes");
        if (except && c.placeholders.empty() && listed)
            faults.push_back(name +
                             " is listed as left a placeholder, but the play set draws all its frames");
        if (!pictures) continue;
        const std::map<std::size_t, ArtPicture> frames = art.SpriteFrames(name);
        for (const auto& [index, entry] : frames) {
            // An entry without a path has no picture file to check or draw.
            if (entry.path.empty()) continue;
            if (!art.CheckPicture(entry, error)) {
                faults.push_back(name + " frame " + std::to_string(index) + ": " + OneLine(error));
                continue;
            }
            // Every picture is checked above, but one frame per package is drawn as a sample: ten
            // frames from one package mean ten checks and one drawing. The package is entered
            // before the drawing, so a failed sample is not tried again with another frame.
            if (!painted.insert(entry.package).second) continue;
            int width = 0, height = 0;
            std::vector<std::uint8_t> rgba;
            if (!DrawPlayFrame(spec, art, name, index, width, height, rgba, error)) {
                faults.push_back(name + " frame " + std::to_string(index) + ": " + OneLine(error));
                continue;
            }
            // A picture whose bytes are all zero is fully transparent, so the frame would show
            // nothing even though its picture was found.
            const bool inked = std::any_of(rgba.begin(), rgba.end(), [](std::uint8_t v) { return v != 0; });
            if (!inked)
                faults.push_back(name + " frame " + std::to_string(index) + " of " + entry.package +
                                 " is drawn without a visible pixel");
            std::printf("drew %s frame %zu (%d x %d) from %s\n", name.c_str(), index, width, height,
                        entry.package.c_str());
        }
    }
    // Has to wait until all folders are read, since `names` is complete only then. Without
    // "--except" the map is empty and nothing is reported.
    for (const auto& [name, reason] : reasons) {
        if (names.count(name) == 0)
            faults.push_back(name + " is listed as left a placeholder, but has no description");
    }
    // This check does not depend on an option. Every folder that holds descriptions must therefore
    // be given, or the table's entries for the sprites in the others count as faults.
    for (const std::string& name : art.SpriteNames()) {
        if (names.count(name) == 0)
            faults.push_back("the art table names " + name + ", which has no description");
    }
    std::printf(
        "all: %zu sprites, %zu frames: %zu pictures, %zu drawn, %zu images, %zu unused, %zu placeholders "
        "in %zu sprites\n",
        names.size(), total.frames, total.pictures, total.drawn, total.images, total.unused,
        total.placeholders.size(), incomplete);
    for (const std::string& fault : faults) std::fprintf(stderr, "larktool sprite: %s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}

}  // namespace

// Loads all the sprites, lays their textures out on one page, writes the page, and then writes
// each sprite with its modules moved to where its texture now lies. The moved sprites go to
// `folder` under their old file names; as everything is loaded first, that may be the folder they
// came from.
bool PackSpritePage(const std::vector<std::string>& sprites, const std::string& page,
                    const std::string& folder, std::string& error) {
    // An otherwise empty sprite that carries the page name lets SpriteFile::Check judge the name
    // before a file is read.
    SpriteFile probe;
    probe.page = page;
    if (probe.Check() != nullptr) return Fail(error, page, probe.Check());
    // The first sprite supplies the pixel layout and the page's header below, so there has to be
    // one.
    if (sprites.empty()) return Fail(error, page, "no sprites");
    std::vector<PagedSprite> paged(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (!LoadPagedSprite(sprites[i], paged[i], error)) return false;
        if (!SameLayout(paged[i].header, paged[0].header)) {
            return Fail(error, sprites[i], "its texture's pixel format differs from " + sprites[0] + "'s");
        }
    }
    // Bytes per texel, the same for all the textures because their layouts were just compared with
    // the first.
    const std::uint32_t pixel = paged[0].header.bitsPerPixel / 8;

    // Each texture whole, with a border of one texel that holds what its
    // repeat wrapping sampled past each edge, so filtering reads the same
    // texels on the page as on the texture alone.
    std::vector<AtlasPicture> blocks(paged.size());
    for (std::size_t i = 0; i < paged.size(); ++i) {
        // The border takes one texel on each side, so a 64 x 32 texture needs a block of 66 x 34.
        blocks[i].width = paged[i].header.width + 2;
        blocks[i].height = paged[i].header.height + 2;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A page has no mip levels, so it takes only the texels its textures fill.
    if (!PlaceAtlas(blocks, width, height, error, true)) return Fail(error, page, error);

    // Filled with zeros, which is what remains between the blocks where no texture lies.
    std::vector<std::uint8_t> texels(std::size_t(width) * height * pixel, 0);
    for (std::size_t i = 0; i < paged.size(); ++i) {
        const PagedSprite& s = paged[i];
        const std::uint32_t w = s.header.width;
        const std::uint32_t h = s.header.height;
        const auto* source = reinterpret_cast<const std::uint8_t*>(s.bytes.data()) + s.header.headerLength;
        for (std::uint32_t row = 0; row < h + 2; ++row) {
            // Maps a row of the bordered block to a row of the texture, wrapping at both ends.
            // With h = 4, rows 0 to 5 take the texture's rows 3, 0, 1, 2, 3, 0.
            const std::uint32_t from = (row + h - 1) % h;
            std::uint8_t* line = &texels[(std::size_t(blocks[i].y + row) * width + blocks[i].x) * pixel];
            const std::uint8_t* in = source + std::size_t(from) * w * pixel;
            // The row goes in one texel from the left; then its last texel fills the left border
            // and its first the right one. With w = 4 the six texels are 3, 0, 1, 2, 3, 0. The
            // corners come out wrapped both ways, since `in` is already the wrapped row.
            std::memcpy(line + pixel, in, std::size_t(w) * pixel);
            std::memcpy(line, in + std::size_t(w - 1) * pixel, pixel);
            std::memcpy(line + std::size_t(w + 1) * pixel, in, pixel);
        }
    }
    // The first texture's header supplies the flags, depth and masks shared by all; the fields
    // that depend on size or position are replaced below.
    kesto::video::PvrHeader header = paged[0].header;
    // The texels are appended right after a header of this size, whatever header length the source
    // texture had.
    header.headerLength = kesto::video::kPvrHeaderSize;
    header.width = width;
    header.height = height;
    header.mipCount = 0;
    header.dataLength = static_cast<std::uint32_t>(texels.size());
    std::string pageBytes(kesto::video::kPvrHeaderSize, '\0');
    kesto::video::WritePvrHeader(header, reinterpret_cast<std::uint8_t*>(pageBytes.data()));
    pageBytes.append(texels.begin(), texels.end());
    // The name ends in ".tga" although the content is a PVR header followed by texels.
    const std::string pagePath = (std::filesystem::path(folder) / (page + ".tga")).string();
    if (!WriteFileBytes(pagePath, pageBytes)) return Fail(error, pagePath, "cannot write it");

    // The page is on disk by now. If a sprite fails here, the page and the sprites before it stay
    // written.
    for (std::size_t i = 0; i < paged.size(); ++i) {
        // Works on a copy, so the loaded sprite keeps its own coordinates.
        SpriteFile file = paged[i].file;
        for (SpriteFile::Module& m : file.modules) {
            // A marker cuts nothing out of the texture, so its x and y are not texture coordinates
            // and stay as they are.
            if (m.type == kesto::Pellis::kMarkerModuleType) continue;
            // Coordinates past the page could not address it anyway.
            if (std::uint32_t(m.x) + blocks[i].x + 1 > 65535 ||
                std::uint32_t(m.y) + blocks[i].y + 1 > 65535) {
                return Fail(error, paged[i].path, "a module lies past the page");
            }
            // The 1 steps over the border: with the block at x = 66, a module at x = 10 moves to
            // 77. The test above ensures that the sum fits into 16 bits, so the cast loses
            // nothing.
            m.x = static_cast<std::uint16_t>(m.x + blocks[i].x + 1);
            m.y = static_cast<std::uint16_t>(m.y + blocks[i].y + 1);
        }
        file.page = page;
        kesto::stream::MemoryStream out;
        const std::string path =
            (std::filesystem::path(folder) / std::filesystem::path(paged[i].path).filename()).string();
        // The sprite is first written to memory, so a sprite that cannot be written out does not
        // touch the file at `path`.
        if (!file.Write(out) ||
            !WriteFileBytes(path, std::string(reinterpret_cast<const char*>(out.GetData()), out.Size()))) {
            return Fail(error, path, "cannot write it");
        }
    }
    return true;
}

namespace {}  // namespace

// Clears `out` first, so nothing from an earlier use remains; after a failure it may be partly
// filled and should not be used.
bool SpriteFromJson(const Json::Value& spec, SpriteFile& out, std::string& error) {
    out = SpriteFile();
    // "texture" is allowed here but not read: SpriteTextureFromJson handles it. Taking it out of
    // this list would make descriptions with a texture fail.
    if (!CheckMembers(spec, "sprite",
                      {"header", "flags", "modules", "frameModules", "frameRects", "frames",
                       "animationFrames", "animations", "texture", "page"},
                      error) ||
        !ReadInt(spec, "header", 0, 65535, out.header, "sprite", error) ||
        !ReadInt(spec, "flags", 0, 0xFFFFFFFFll, out.flags, "sprite", error)) {
        return false;
    }
    const Json::Value *modules, *frameModules, *rects, *frames, *aframes, *animations;
    if (!Entries(spec, "modules", modules, error) || !Entries(spec, "frameModules", frameModules, error) ||
        !Entries(spec, "frameRects", rects, error) || !Entries(spec, "frames", frames, error) ||
        !Entries(spec, "animationFrames", aframes, error) ||
        !Entries(spec, "animations", animations, error)) {
        return false;
    }
    // The flag follows from whether "frameRects" is there, whatever "flags" says. An empty array
    // still sets it, and leaving the member out clears it.
    if (rects->isArray()) {
        out.flags |= kesto::Pellis::kFileHasFrameRects;
    } else {
        out.flags &= ~kesto::Pellis::kFileHasFrameRects;
    }
    if (!ReadModules(*modules, out, error) || !ReadFrameModules(*frameModules, out, error) ||
        !ReadRects(*rects, out, error) || !ReadFrames(*frames, out, error) ||
        !ReadAFrames(*aframes, out, error) || !ReadAnimations(*animations, out, error)) {
        return false;
    }
    if (!spec["page"].isNull()) {
        if (!spec["page"].isString()) return Fail(error, "sprite.page", "expected a name");
        out.page = spec["page"].asString();
    }
    // Comes last because it judges the finished file, the page name included.
    if (const char* problem = out.Check()) return Fail(error, "sprite", problem);
    return true;
}

bool SpriteTextureFromJson(const Json::Value& spec, const std::string& folder, std::vector<std::uint8_t>& out,
                           std::string& error) {
    const Json::Value& texture = spec["texture"];
    // Without a texture this returns false and leaves `error` as it was, so RunSprite first asks
    // whether the member is there.
    if (texture.isNull()) return false;
    Json::Value pvrSpec = texture;
    // A plain string is short for an object with just an image: "art/a.png" becomes {"image":
    // "art/a.png"}.
    if (texture.isString()) {
        pvrSpec = Json::Value(Json::objectValue);
        pvrSpec["image"] = texture;
    }
    if (!PvrFromJson(pvrSpec, folder, out, error)) {
        error = "texture: " + error;
        return false;
    }
    return true;
}

// Writes what SpriteFromJson reads, so a dump can be edited and built again. The texture is not
// part of SpriteFile and does not appear in the result.
Json::Value SpriteToJson(const SpriteFile& file) {
    Json::Value spec(Json::objectValue);
    spec["header"] = file.header;
    // The frame rectangle bit is left out because SpriteFromJson derives it from the presence of
    // "frameRects".
    spec["flags"] = file.flags & ~kesto::Pellis::kFileHasFrameRects;
    Json::Value& modules = spec["modules"] = Json::Value(Json::arrayValue);
    for (const SpriteFile::Module& m : file.modules) {
        // Type, width and height are left out for a marker: "marker": true implies the type, and
        // ReadModules refuses a marker with a size.
        if (m.type == kesto::Pellis::kMarkerModuleType) {
            Json::Value marker = Object({{"x", m.x}, {"y", m.y}});
            marker["marker"] = true;
            modules.append(marker);
        } else {
            modules.append(
                Object({{"type", m.type}, {"x", m.x}, {"y", m.y}, {"width", m.width}, {"height", m.height}}));
        }
    }
    Json::Value& frameModules = spec["frameModules"] = Json::Value(Json::arrayValue);
    for (const SpriteFile::FModule& e : file.frameModules) {
        frameModules.append(Object(
            {{"module", static_cast<std::int16_t>(e.module)}, {"x", e.x}, {"y", e.y}, {"flags", e.flags}}));
    }
    // Depends on the flag, not on the number of rectangles, so that a file with the flag but an
    // empty table gets it back when built.
    if (file.HasFrameRects()) {
        Json::Value& rects = spec["frameRects"] = Json::Value(Json::arrayValue);
        for (const SpriteFile::Rect& r : file.rects) {
            rects.append(Object({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}));
        }
    }
    Json::Value& frames = spec["frames"] = Json::Value(Json::arrayValue);
    for (const SpriteFile::Frame& f : file.frames) {
        // "first" is written even where it equals the default, so runs that overlap or leave gaps
        // keep their places.
        Json::Value frame = Object({{"count", f.moduleCount}, {"first", f.firstModule}});
        if (file.HasFrameRects()) frame["rects"] = f.rectCount;
        frames.append(frame);
    }
    Json::Value& aframes = spec["animationFrames"] = Json::Value(Json::arrayValue);
    for (const SpriteFile::AFrame& a : file.aframes) {
        aframes.append(
            Object({{"frame", a.frame}, {"time", a.time}, {"x", a.x}, {"y", a.y}, {"flags", a.flags}}));
    }
    Json::Value& animations = spec["animations"] = Json::Value(Json::arrayValue);
    for (const SpriteFile::Animation& a : file.animations) {
        animations.append(Object({{"count", a.frameCount}, {"first", a.firstFrame}}));
    }
    if (!file.page.empty()) spec["page"] = file.page;
    return spec;
}

// Each verb's block tests its name and argument count together, and a call that matches none falls
// through to the usage text at the end.
int RunSprite(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        std::string error;
        SpriteFile file;
        if (!ReadJsonFile(args[1], spec, error) || !SpriteFromJson(spec, file, error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        std::vector<std::uint8_t> texture;
        // The texture is made before anything is written, so a fault in its description leaves
        // neither output file behind.
        if (spec.isMember("texture")) {
            const std::string folder = std::filesystem::path(args[1]).parent_path().string();
            if (!SpriteTextureFromJson(spec, folder, texture, error)) {
                std::fprintf(stderr, "larktool sprite: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
                return 1;
            }
        }
        kesto::stream::MemoryStream out;
        if (!file.Write(out) ||
            !WriteFileBytes(args[2], std::string(reinterpret_cast<const char*>(out.GetData()), out.Size()))) {
            std::fprintf(stderr, "larktool sprite: cannot write %s\n", args[2].c_str());
            return 1;
        }
        const std::string textureName = SpriteFile::TextureNameFor(args[2]);
        if (spec.isMember("texture") &&
            !WriteFileBytes(textureName, std::string(texture.begin(), texture.end()))) {
            std::fprintf(stderr, "larktool sprite: cannot write %s\n", textureName.c_str());
            return 1;
        }
        return 0;
    }
    // True just for the full form with six arguments; the condition below still requires "--art"
    // in its place, so "--unlabelled" cannot stand without an art table.
    const bool unlabelled = args.size() == 6 && args[5] == "--unlabelled";
    if ((args.size() == 3 || ((args.size() == 5 || unlabelled) && args[3] == "--art")) && args[0] == "draw") {
        Json::Value spec;
        std::string error;
        SpriteFile file;
        std::vector<std::uint8_t> texture;
        const std::string folder = std::filesystem::path(args[1]).parent_path().string();
        PlayArt art;
        if (args.size() >= 5 && !art.Load(args[4], error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[4].c_str(), OneLine(error).c_str());
            return 1;
        }
        // The description's file name without folder or extension is the sprite's name in the art
        // table: "sprites/hero.json" is looked up as "hero".
        const std::string name = std::filesystem::path(args[1]).stem().string();
        if (!ReadJsonFile(args[1], spec, error) ||
            !DrawSprite(spec, folder, file, texture, error, args.size() >= 5 ? &art : nullptr, name,
                        unlabelled ? ArtUse::kUnlabelled : ArtUse::kPlay)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        kesto::stream::MemoryStream out;
        const std::string textureName = SpriteFile::TextureNameFor(args[2]);
        if (!file.Write(out) ||
            !WriteFileBytes(args[2], std::string(reinterpret_cast<const char*>(out.GetData()), out.Size())) ||
            !WriteFileBytes(textureName, std::string(texture.begin(), texture.end()))) {
            std::fprintf(stderr, "larktool sprite: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    // Coverage parses the rest itself, because its options may come in any order and number.
    if (args.size() >= 3 && args[0] == "coverage") return Coverage(args);
    if ((args.size() == 3 || (args.size() == 5 && args[3] == "--art")) && args[0] == "sheet") {
        Json::Value spec;
        std::string error;
        PlayArt art;
        if (args.size() == 5 && !art.Load(args[4], error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[4].c_str(), OneLine(error).c_str());
            return 1;
        }
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        const std::string folder = std::filesystem::path(args[1]).parent_path().string();
        const std::string name = std::filesystem::path(args[1]).stem().string();
        if (!ReadJsonFile(args[1], spec, error) ||
            !DrawSpriteSheet(spec, folder, args.size() == 5 ? &art : nullptr, name, width, height, rgba,
                             error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        // stb_image_write returns 0 on failure. The last argument is the length of a row in bytes,
        // four for each RGBA pixel.
        if (stbi_write_png(args[2].c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
            std::fprintf(stderr, "larktool sprite: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if ((args.size() == 3 || (args.size() == 5 && args[3] == "--art")) && args[0] == "pictures") {
        Json::Value spec;
        std::string error;
        PlayArt art;
        if (args.size() == 5 && !art.Load(args[4], error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[4].c_str(), OneLine(error).c_str());
            return 1;
        }
        std::vector<LabelledPicture> pictures;
        const std::string folder = std::filesystem::path(args[1]).parent_path().string();
        const std::string name = std::filesystem::path(args[1]).stem().string();
        if (!ReadJsonFile(args[1], spec, error) ||
            !DrawSpritePictures(spec, folder, args.size() == 5 ? &art : nullptr, name, pictures, error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        // The labels become file names: plain ones only, each once.
        std::set<std::string> seen;
        // All labels are checked before the folder is made, so a bad one leaves nothing half
        // written. A label with a blank, such as "walk 0", is refused too.
        for (const LabelledPicture& picture : pictures) {
            const bool plain =
                !picture.label.empty() && std::all_of(picture.label.begin(), picture.label.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
                });
            // An insert that finds the label already there reports false; without this the second
            // picture would overwrite the first.
            if (!plain || !seen.insert(picture.label).second) {
                std::fprintf(stderr,
                             "larktool sprite: %s: the label \"%s\" is no file name or is there twice\n",
                             args[1].c_str(), picture.label.c_str());
                return 1;
            }
        }
        // Makes missing parent folders as well, and a folder that is already there is no error.
        std::filesystem::create_directories(args[2]);
        for (const LabelledPicture& picture : pictures) {
            const std::string out = args[2] + "/" + picture.label + ".png";
            if (stbi_write_png(out.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                               picture.width * 4) == 0) {
                std::fprintf(stderr, "larktool sprite: cannot write %s\n", out.c_str());
                return 1;
            }
        }
        return 0;
    }
    // The page name and the output folder come first, so that any number of sprites, at least one,
    // can follow.
    if (args.size() >= 4 && args[0] == "page") {
        std::string error;
        if (!PackSpritePage(std::vector<std::string>(args.begin() + 3, args.end()), args[1], args[2],
                            error)) {
            std::fprintf(stderr, "larktool sprite: %s\n", OneLine(error).c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool sprite: cannot read %s\n", args[1].c_str());
            return 1;
        }
        kesto::stream::MemLinkStream in(static_cast<const void*>(bytes.data()),
                                        static_cast<uint32_t>(bytes.size()), kesto::String(args[1]));
        SpriteFile file;
        if (!file.Read(in)) {
            // Read just says that it failed, so Check is asked what is wrong with the tables read
            // so far. If it finds nothing, the message says that the file ends early.
            const char* why = file.Check();
            std::fprintf(stderr, "larktool sprite: %s: not a sprite file: %s\n", args[1].c_str(),
                         why != nullptr ? why : "it ends early");
            return 1;
        }
        // The JSON goes to stdout and messages to stderr, so the output can be redirected into a
        // description file.
        std::fputs(WriteJson(SpriteToJson(file)).c_str(), stdout);
        return 0;
    }
    return Usage();
}

}  // namespace larktool
