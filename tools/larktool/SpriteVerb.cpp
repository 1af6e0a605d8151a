#include "tools/larktool/SpriteVerb.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteTypes.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PlayArt.h"
#include "tools/larktool/PvrVerb.h"
#include "tools/larktool/SpriteArt.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using kesto::Pellis::SpriteFile;

const char* const kSpriteUsage =
    "    build SPEC.json OUT.bsprite\n"
    "    draw ART.json OUT.bsprite [--art TABLE.json]\n"
    "                                placeholder frames drawn and packed (OUT.tga beside); with\n"
    "                                --art, the frames the play set's table maps are its pictures\n"
    "    dump FILE.bsprite";

namespace {

int Usage() {
    std::fprintf(stderr, "usage: larktool sprite\n%s\n", kSpriteUsage);
    return 2;
}

// The entries of an optional array member; false when it is not an array.
bool Entries(const Json::Value& spec, const char* key, const Json::Value*& out, std::string& error) {
    out = &spec[key];
    if (out->isNull() || out->isArray()) return true;
    return Fail(error, key, "expected an array");
}

std::string At(const char* table, Json::ArrayIndex i) {
    return std::string(table) + "[" + std::to_string(i) + "]";
}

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
                if (!m["type"].isNull() && module.type != kesto::Pellis::kMarkerModuleType) {
                    return Fail(error, path, "a marker has type 253");
                }
                module.type = kesto::Pellis::kMarkerModuleType;
            }
        }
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

bool ReadFrameModules(const Json::Value& list, SpriteFile& out, std::string& error) {
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("frameModules", i);
        const Json::Value& e = list[i];
        if (!CheckMembers(e, path, {"module", "x", "y", "flags"}, error)) return false;
        SpriteFile::FModule entry;
        std::int32_t module = 0;
        if (!ReadInt(e, "module", -32768, 65535, module, path, error) ||
            !ReadInt(e, "x", -32768, 32767, entry.x, path, error) ||
            !ReadInt(e, "y", -32768, 32767, entry.y, path, error) ||
            !ReadInt(e, "flags", 0, 255, entry.flags, path, error)) {
            return false;
        }
        entry.module = static_cast<std::uint16_t>(module);
        out.frameModules.push_back(entry);
    }
    return true;
}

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

bool ReadFrames(const Json::Value& list, SpriteFile& out, std::string& error) {
    unsigned next = 0;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("frames", i);
        const Json::Value& f = list[i];
        if (!CheckMembers(f, path, {"count", "first", "rects"}, error)) return false;
        SpriteFile::Frame frame;
        frame.firstModule = static_cast<std::uint16_t>(next > 65535 ? 65535 : next);
        if (!ReadInt(f, "count", 0, 255, frame.moduleCount, path, error) ||
            !ReadInt(f, "first", 0, 65535, frame.firstModule, path, error) ||
            !ReadInt(f, "rects", 0, 255, frame.rectCount, path, error)) {
            return false;
        }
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

bool ReadAnimations(const Json::Value& list, SpriteFile& out, std::string& error) {
    unsigned next = 0;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string path = At("animations", i);
        const Json::Value& a = list[i];
        if (!CheckMembers(a, path, {"count", "first"}, error)) return false;
        SpriteFile::Animation animation;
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

Json::Value Object(std::initializer_list<std::pair<const char*, int>> members) {
    Json::Value obj(Json::objectValue);
    for (const auto& [key, value] : members) obj[key] = value;
    return obj;
}

}  // namespace

bool SpriteFromJson(const Json::Value& spec, SpriteFile& out, std::string& error) {
    out = SpriteFile();
    if (!CheckMembers(spec, "sprite",
                      {"header", "flags", "modules", "frameModules", "frameRects", "frames",
                       "animationFrames", "animations", "texture"},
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
    if (const char* problem = out.Check()) return Fail(error, "sprite", problem);
    return true;
}

bool SpriteTextureFromJson(const Json::Value& spec, const std::string& folder, std::vector<std::uint8_t>& out,
                           std::string& error) {
    const Json::Value& texture = spec["texture"];
    if (texture.isNull()) return false;
    Json::Value pvrSpec = texture;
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

Json::Value SpriteToJson(const SpriteFile& file) {
    Json::Value spec(Json::objectValue);
    spec["header"] = file.header;
    spec["flags"] = file.flags & ~kesto::Pellis::kFileHasFrameRects;
    Json::Value& modules = spec["modules"] = Json::Value(Json::arrayValue);
    for (const SpriteFile::Module& m : file.modules) {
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
    if (file.HasFrameRects()) {
        Json::Value& rects = spec["frameRects"] = Json::Value(Json::arrayValue);
        for (const SpriteFile::Rect& r : file.rects) {
            rects.append(Object({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}));
        }
    }
    Json::Value& frames = spec["frames"] = Json::Value(Json::arrayValue);
    for (const SpriteFile::Frame& f : file.frames) {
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
    return spec;
}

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
    if ((args.size() == 3 || (args.size() == 5 && args[3] == "--art")) && args[0] == "draw") {
        Json::Value spec;
        std::string error;
        SpriteFile file;
        std::vector<std::uint8_t> texture;
        const std::string folder = std::filesystem::path(args[1]).parent_path().string();
        PlayArt art;
        if (args.size() == 5 && !art.Load(args[4], error)) {
            std::fprintf(stderr, "larktool sprite: %s: %s\n", args[4].c_str(), OneLine(error).c_str());
            return 1;
        }
        const std::string name = std::filesystem::path(args[1]).stem().string();
        if (!ReadJsonFile(args[1], spec, error) ||
            !DrawSprite(spec, folder, file, texture, error, args.size() == 5 ? &art : nullptr, name)) {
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
            const char* why = file.Check();
            std::fprintf(stderr, "larktool sprite: %s: not a sprite file: %s\n", args[1].c_str(),
                         why != nullptr ? why : "it ends early");
            return 1;
        }
        std::fputs(WriteJson(SpriteToJson(file)).c_str(), stdout);
        return 0;
    }
    return Usage();
}

}  // namespace larktool
