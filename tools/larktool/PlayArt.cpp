/*
 * Reads a JSON table that gives sprites and terrain their pictures, and paints those pictures with
 * cairo and librsvg. Read checks the table and fills ArtPicture entries without opening a picture;
 * Surface and Document open the files on first use and keep them until the destructor runs.
 * Coloured puts its recoloured copies into the same surface cache under a longer key. PaintFrame
 * draws one entry from back to front, first its layers, then plate, panels, symbol, picture and
 * title, and leaves the picture itself to Paint. Checks that need a picture's real size, such as
 * whether a crop fits, therefore come only at CheckPicture or painting time.
 */
#include "tools/larktool/PlayArt.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include <librsvg/rsvg.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/larktool/JsonFile.h"

namespace larktool {

namespace {

// "<package>/<path>" to a file of that package's folder; the path stays inside it.
bool ResolvePicture(const Json::Value& packages, const Json::Value& value, const std::string& path,
                    std::string& out, std::string& package, std::string& error) {
    if (!value.isString()) return Fail(error, path, "expected \"<package>/<path>\"");
    const std::string text = value.asString();
    const std::size_t slash = text.find('/');
    // Both halves must be non-empty, so "/a.png" and "castle/" are refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
        return Fail(error, path, "expected \"<package>/<path>\"");
    package = text.substr(0, slash);
    const std::string inside = text.substr(slash + 1);
    if (!packages.isObject() || !packages[package].isString())
        return Fail(error, path, "the package \"" + package + "\" is not in \"packages\"");
    // The slashes added around the path let one search find ".." at the start, middle or end:
    // "../a" becomes "/../a/" and "a/.." becomes "/a/../". A name such as "a..b" still passes.
    if (inside[0] == '/' || ("/" + inside + "/").find("/../") != std::string::npos)
        return Fail(error, path, "the path leaves its package");
    out = packages[package].asString() + "/" + inside;
    return true;
}

bool ReadColour(const Json::Value& v, const std::string& path, ArtColour& out, std::string& error) {
    if (!v.isString() || !ParseArtColour(v.asString(), out))
        return Fail(error, path, "expected #rrggbb or #rrggbbaa");
    return true;
}

// Chooses between librsvg and cairo's PNG reader throughout. The match is case-sensitive, so
// "a.SVG" goes to the PNG reader; an empty path gives false.
bool IsSvg(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
}

// Declared ahead because ReadTitle calls it before its definition.
bool ReadBox(const Json::Value& b, const std::string& path, std::array<int, 4>& out, std::string& error);

// {"text", "box", "colour", "outline"}: lettering over the frame.
bool ReadTitle(const Json::Value& t, const std::string& path, ArtPicture& out, std::string& error) {
    if (!t.isObject()) return Fail(error, path, "expected an object");
    if (!CheckMembers(t, path, {"text", "box", "colour", "outline"}, error)) return false;
    // The limit counts bytes, not letters: an accented letter in UTF-8 usually takes two.
    if (!t["text"].isString() || t["text"].asString().empty() || t["text"].asString().size() > 64)
        return Fail(error, Member(path, "text"), "expected a text of 1 to 64 bytes");
    out.title = t["text"].asString();
    if (!t["box"].isNull() && !ReadBox(t["box"], Member(path, "box"), out.titleBox, error)) return false;
    if (!t["colour"].isNull() && !ReadColour(t["colour"], Member(path, "colour"), out.titleColour, error))
        return false;
    return t["outline"].isNull() ||
           ReadColour(t["outline"], Member(path, "outline"), out.titleOutline, error);
}

// [x, y, width, height] in the frame, with a size.
bool ReadBox(const Json::Value& b, const std::string& path, std::array<int, 4>& out, std::string& error) {
    // The loop stops at the first bad number, so out may be partly written when this returns
    // false. Each number is bounded on its own, since the frame's size is not known here. A zero
    // width must be refused because PaintFrame's within takes it to mean the whole frame.
    bool ok = b.isArray() && b.size() == 4;
    for (Json::ArrayIndex i = 0; ok && i < 4; ++i) {
        ok = b[i].isInt() && b[i].asInt() >= 0 && b[i].asInt() <= 2048;
        if (ok) out[i] = b[i].asInt();
    }
    if (!ok || out[2] == 0 || out[3] == 0)
        return Fail(error, path, "expected [x, y, width, height] with a size");
    return true;
}

// present is set even for an empty object, so "plate": {} is a plate that PaintFrame draws with
// its caller's shape and colour.
bool ReadPlate(const Json::Value& e, const std::string& path, ArtPlate& out, std::string& error) {
    if (!CheckMembers(e, path, {"shape", "colour", "piece", "box", "panel", "panelColour"}, error))
        return false;
    out.present = true;
    if (!e["shape"].isNull()) {
        // A value that is not a string becomes empty text, which fails the comparison below and
        // gets the same message as an unknown shape.
        out.shape = e["shape"].isString() ? e["shape"].asString() : "";
        if (out.shape != "rect" && out.shape != "ellipse" && out.shape != "diamond" && out.shape != "square")
            return Fail(error, Member(path, "shape"), "expected rect, ellipse, diamond or square");
    }
    if (!e["colour"].isNull() && !ReadColour(e["colour"], Member(path, "colour"), out.colour, error))
        return false;
    // Tells PaintFrame whether to use the plate's own colour or the one its caller passes.
    out.hasColour = !e["colour"].isNull();
    if (!e["piece"].isNull()) {
        out.piece = e["piece"].isString() ? e["piece"].asString() : "";
        if (out.piece != "left" && out.piece != "middle" && out.piece != "right")
            return Fail(error, Member(path, "piece"), "expected left, middle or right");
    }
    if (!e["box"].isNull() && !ReadBox(e["box"], Member(path, "box"), out.box, error)) return false;
    // The two must come together: the inequality is true when just one of them is present.
    if (e["panel"].isNull() != e["panelColour"].isNull())
        return Fail(error, Member(path, "panel"), "a panel needs its box and its panelColour");
    if (!e["panel"].isNull()) {
        const Json::Value& list = e["panel"];
        if (!list.isArray() || list.empty())
            return Fail(error, Member(path, "panel"), "expected a box or a list of boxes");
        // A number as first element means the list is itself one box, as in [10, 10, 80, 20];
        // otherwise each element is a box. The loop below then runs once or once per element.
        const bool one = list[0].isNumeric();
        for (Json::ArrayIndex i = 0; i < (one ? 1 : list.size()); ++i) {
            std::array<int, 4> box;
            if (!ReadBox(one ? list : list[i], Member(path, "panel"), box, error)) return false;
            out.panels.push_back(box);
        }
        if (!ReadColour(e["panelColour"], Member(path, "panelColour"), out.panelColour, error)) return false;
    }
    return true;
}

// Several checks rely on members read earlier: "colour" on the symbol, "sheet", "playerColour" and
// "light" on the resolved path, "align" on the plate, and "scale" on the anchor and the tile. Keep
// that order when adding members. On failure out may be partly filled, so callers drop it.
bool ReadPicture(const Json::Value& packages, const Json::Value& e, const std::string& path, ArtPicture& out,
                 std::string& error) {
    if (!e.isObject()) return Fail(error, path, "expected an object");
    if (!CheckMembers(
            e, path,
            {"picture", "crop", "align", "anchor", "scale", "size", "plate", "symbol", "colour", "turn",
             "box", "inset", "sheet", "playerColour", "light", "clip", "tile", "title", "layers"},
            error)) {
        return false;
    }
    // A title alone is enough too, but layers alone are not: an entry needs something of its own
    // to draw.
    if (e["picture"].isNull() && e["plate"].isNull() && e["symbol"].isNull() && e["title"].isNull())
        return Fail(error, path, "expected a picture, a plate or a symbol");
    if (!e["layers"].isNull()) {
        const Json::Value& list = e["layers"];
        if (!list.isArray() || list.empty() || list.size() > 16)
            return Fail(error, Member(path, "layers"), "expected a list of 1 to 16 entries");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const std::string at = Member(path, "layers") + "[" + std::to_string(i) + "]";
            // This keeps the recursion one level deep. A list element that is not an object skips
            // the test and is refused by the nested ReadPicture.
            if (list[i].isObject() && list[i].isMember("layers"))
                return Fail(error, at, "a layer has no layers");
            ArtPicture layer;
            if (!ReadPicture(packages, list[i], at, layer, error)) return false;
            out.layers.push_back(std::move(layer));
        }
    }
    if (!e["title"].isNull() && !ReadTitle(e["title"], Member(path, "title"), out, error)) return false;
    if (!e["plate"].isNull() && !ReadPlate(e["plate"], Member(path, "plate"), out.plate, error)) return false;
    if (!e["symbol"].isNull()) {
        out.symbol = e["symbol"].isString() ? e["symbol"].asString() : "";
        if (!IsSymbol(out.symbol)) {
            std::string names;
            for (const std::string& n : SymbolNames()) names += (names.empty() ? "" : ", ") + n;
            return Fail(error, Member(path, "symbol"), "expected one of " + names + FigureHelp());
        }
    }
    if (!e["colour"].isNull()) {
        if (out.symbol.empty()) return Fail(error, Member(path, "colour"), "a colour needs a symbol");
        if (!ReadColour(e["colour"], Member(path, "colour"), out.symbolColour, error)) return false;
    }
    if (!e["turn"].isNull()) {
        // The sign needs its own test because -90 % 90 is also 0. So 0, 90, 180 and 270 pass,
        // while 45, -90 and 360 do not.
        if (!e["turn"].isInt() || e["turn"].asInt() % 90 != 0 || e["turn"].asInt() < 0 ||
            e["turn"].asInt() > 270)
            return Fail(error, Member(path, "turn"), "expected 0, 90, 180 or 270");
        out.turn = e["turn"].asInt();
    }
    if (!e["box"].isNull() && !ReadBox(e["box"], Member(path, "box"), out.box, error)) return false;
    if (!e["inset"].isNull()) {
        // The share comes off both sides of the box, so 0.5 would leave nothing to draw in.
        // Negative values are refused because PaintFrame reads a negative inset as not given.
        if (!e["inset"].isNumeric() || e["inset"].asDouble() < 0 || e["inset"].asDouble() >= 0.5)
            return Fail(error, Member(path, "inset"), "expected a share from 0 to below 0.5");
        out.inset = e["inset"].asDouble();
    }
    if (e["picture"].isNull()) {
        // These members act only on a picture, so giving one without it is an error and not
        // silently ignored.
        for (const char* key :
             {"crop", "align", "anchor", "scale", "sheet", "playerColour", "light", "tile"}) {
            if (!e[key].isNull()) return Fail(error, Member(path, key), "needs a picture");
        }
    } else if (!ResolvePicture(packages, e["picture"], Member(path, "picture"), out.path, out.package,
                               error)) {
        return false;
    }
    if (!e["crop"].isNull()) {
        const Json::Value& c = e["crop"];
        bool ok = c.isArray() && c.size() == 4;
        for (Json::ArrayIndex i = 0; ok && i < 4; ++i) {
            // Only the numbers are checked here; whether the crop fits the picture is found out
            // once the file is open. A zero width is refused below because crop[2] == 0 later
            // means that no crop was given.
            ok = c[i].isInt() && c[i].asInt() >= 0 && c[i].asInt() <= 8192;
            if (ok) out.crop[i] = c[i].asInt();
        }
        if (!ok || out.crop[2] == 0 || out.crop[3] == 0)
            return Fail(error, Member(path, "crop"), "expected [x, y, width, height] with a size");
    }
    if (!e["sheet"].isNull()) {
        const Json::Value& t = e["sheet"];
        bool ok = t.isArray() && t.size() == 3;
        for (Json::ArrayIndex i = 0; ok && i < 3; ++i) {
            // Columns and rows start at 1, the frame at 0. A 4 by 2 sheet thus takes frames 0 to
            // 7, and the largest product, 256 * 256, fits an int easily.
            ok = t[i].isInt() && t[i].asInt() >= (i < 2 ? 1 : 0) && t[i].asInt() <= 256;
            if (ok) out.sheet[i] = t[i].asInt();
        }
        if (!ok || out.sheet[2] >= out.sheet[0] * out.sheet[1])
            return Fail(error, Member(path, "sheet"),
                        "expected [columns, rows, frame] with a frame of the sheet");
        // CropOf replaces the crop with the sheet's cell, so a crop given as well would have no
        // effect.
        if (out.crop[2] != 0)
            return Fail(error, Member(path, "sheet"), "a sheet's cell is the crop; give one");
        if (IsSvg(out.path)) return Fail(error, Member(path, "sheet"), "a sheet is a PNG picture");
    }
    if (!e["playerColour"].isNull()) {
        if (!ReadColour(e["playerColour"], Member(path, "playerColour"), out.playerColour, error))
            return false;
        // Recolouring works on pixels and looks for a mask file beside the picture, which the SVG
        // path in Paint does not do.
        if (IsSvg(out.path))
            return Fail(error, Member(path, "playerColour"), "a player colour needs a PNG picture");
        out.hasPlayerColour = true;
    }
    if (!e["light"].isNull()) {
        if (!e["light"].isNumeric() || e["light"].asDouble() < 0.25 || e["light"].asDouble() > 4)
            return Fail(error, Member(path, "light"), "expected a number from 0.25 to 4");
        if (IsSvg(out.path)) return Fail(error, Member(path, "light"), "a light needs a PNG picture");
        out.light = e["light"].asDouble();
    }
    if (!e["clip"].isNull()) {
        out.clip = e["clip"].isString() ? e["clip"].asString() : "";
        if (out.clip != "diamond" && out.clip != "ellipse")
            return Fail(error, Member(path, "clip"), "expected diamond or ellipse");
    }
    if (!e["tile"].isNull()) {
        if (!e["tile"].isBool()) return Fail(error, Member(path, "tile"), "expected true or false");
        out.tiled = e["tile"].asBool();
        // Looks at the JSON and not at out.anchored, because the anchor is read only further down.
        // "tile": false goes together with an anchor.
        if (out.tiled && !e["anchor"].isNull())
            return Fail(error, Member(path, "tile"), "a tiled picture covers its box; it has no anchor");
    }
    if (!e["align"].isNull()) {
        const std::string align = e["align"].isString() ? e["align"].asString() : "";
        if (align != "bottom" && align != "centre")
            return Fail(error, Member(path, "align"), "expected bottom or centre");
        out.bottom = align == "bottom";
    } else if (out.plate.present) {
        out.bottom = false;  // a picture on a plate sits in its middle
    }
    if (!e["anchor"].isNull()) {
        const Json::Value& a = e["anchor"];
        if (!a.isArray() || a.size() != 2 || !a[0].isNumeric() || !a[1].isNumeric())
            return Fail(error, Member(path, "anchor"), "expected [x, y]");
        out.anchored = true;
        out.anchor = {a[0].asDouble(), a[1].asDouble()};
    }
    if (!e["scale"].isNull()) {
        if (!e["scale"].isNumeric() || e["scale"].asDouble() <= 0 || e["scale"].asDouble() > 16)
            return Fail(error, Member(path, "scale"), "expected a number above 0, at most 16");
        // Without an anchor or a tile, Paint works out the scale that fits the box, so a given one
        // would be ignored.
        if (!out.anchored && !out.tiled)
            return Fail(error, Member(path, "scale"), "a scale needs an anchor or a tile");
        out.scale = e["scale"].asDouble();
    }
    if (!e["size"].isNull()) {
        const Json::Value& z = e["size"];
        if (!z.isArray() || z.size() != 2 || !z[0].isInt() || !z[1].isInt() || z[0].asInt() < 1 ||
            z[1].asInt() < 1 || z[0].asInt() > 2048 || z[1].asInt() > 2048)
            return Fail(error, Member(path, "size"), "expected [width, height], 1 to 2048 each");
        out.size = {z[0].asInt(), z[1].asInt()};
    }
    return true;
}

// "N" or "A-B" (inclusive), frame numbers below 1024 (a sprite's most).
bool ReadFrameKey(const std::string& key, std::size_t& first, std::size_t& last) {
    // With no dash, find returns npos and substr takes the whole key, so "12" gives first and last
    // 12. "3-7" gives 3 and 7; "7-3", "-5" and "1-2-3" are refused.
    const std::size_t dash = key.find('-');
    const std::string a = key.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : key.substr(dash + 1);
    const auto number = [](const std::string& s, std::size_t& n) {
        // At most four digits reach atoi, so it cannot overflow. Leading zeros are allowed: "0012"
        // is frame 12.
        if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        n = static_cast<std::size_t>(std::atoi(s.c_str()));
        return n < 1024;
    };
    return number(a, first) && number(b, last) && first <= last;
}

}  // namespace

// Each cache holds one reference to everything in it, recoloured copies included, so pointers
// obtained from Surface, Coloured or Document must not be released by callers or used after this.
PlayArt::~PlayArt() {
    for (auto& [path, surface] : m_surfaces) cairo_surface_destroy(surface);
    for (auto& [path, document] : m_documents) g_object_unref(document);
}

// Works in two passes: first each sprite's own frames, then the borrowed ones, so a sprite may
// borrow from one that is listed after it. The old table is cleared at the start and a failure
// leaves the new one partly filled. The picture caches are not cleared, so a file opened before is
// not read again.
bool PlayArt::Read(const Json::Value& table, std::string& error) {
    m_sprites.clear();
    m_ground.clear();
    m_borrowers.clear();
    if (!table.isObject()) return Fail(error, "", "expected an object");
    if (!CheckMembers(table, "", {"packages", "sprites", "terrain"}, error)) return false;
    const Json::Value& packages = table["packages"];
    if (!packages.isObject()) return Fail(error, "packages", "expected an object of package folders");
    const Json::Value& sprites = table["sprites"];
    // A missing member is null, for which getMemberNames gives an empty list, so the loops below
    // simply do nothing.
    if (!sprites.isNull() && !sprites.isObject()) return Fail(error, "sprites", "expected an object");
    for (const std::string& name : sprites.getMemberNames()) {
        const Json::Value& frames = sprites[name];
        const std::string path = Member("sprites", name.c_str());
        if (frames.isString()) continue;  // another sprite's frames, taken below
        if (!frames.isObject()) return Fail(error, path, "expected frames by number, or a sprite's name");
        // Creates the entry even when the sprite has no frames of its own; one with only "like"
        // starts empty and is filled in the second pass.
        std::map<std::size_t, ArtPicture>& out = m_sprites[name];
        for (const std::string& key : frames.getMemberNames()) {
            if (key == "like") continue;  // another sprite's frames, taken below
            std::size_t first = 0, last = 0;
            const std::string at = Member(path, key.c_str());
            if (!ReadFrameKey(key, first, last)) return Fail(error, at, "expected a frame number or A-B");
            ArtPicture picture;
            if (!ReadPicture(packages, frames[key], at, picture, error)) return false;
            // Each frame of the range gets its own copy, and a later key overwrites an earlier
            // one. Keys come in string order, not by number: "0-9" is followed by "3", which then
            // wins for frame 3, but "12" comes before "2-20", which replaces it.
            for (std::size_t f = first; f <= last; ++f) out[f] = picture;
        }
    }
    for (const std::string& name : sprites.getMemberNames()) {
        const Json::Value& frames = sprites[name];
        if (!frames.isString() && !frames.isMember("like")) continue;
        const Json::Value& likeValue = frames.isString() ? frames : frames["like"];
        const std::string like = likeValue.isString() ? likeValue.asString() : "";
        // The source must have frames of its own and borrow none. This refuses unknown names,
        // chains and a sprite that names itself, and it makes the order in which borrowers are
        // handled irrelevant.
        if (!sprites[like].isObject() || sprites[like].isMember("like"))
            return Fail(error, Member("sprites", name.c_str()),
                        "\"" + like + "\" names no sprite with frames of its own");
        // Its own entries first: they replace the other sprite's.
        std::map<std::size_t, ArtPicture> taken = m_sprites[like];
        // taken starts as a copy of the source's frames, and the sprite's own are written over it.
        // With frames 0 to 3 borrowed and an own entry for 2, frame 2 is its own and 0, 1 and 3
        // come from the source, whose map stays unchanged.
        for (const auto& [frame, picture] : m_sprites[name]) taken[frame] = picture;
        m_sprites[name] = taken;
        m_borrowers.insert(name);
    }
    const Json::Value& terrain = table["terrain"];
    if (!terrain.isNull() && !terrain.isObject()) return Fail(error, "terrain", "expected an object");
    for (const std::string& name : terrain.getMemberNames()) {
        const Json::Value& list = terrain[name];
        const std::string path = Member("terrain", name.c_str());
        // An empty list is refused, so after a successful Read, Ground returns at least one
        // picture for each listed name, in the order of the list.
        if (!list.isArray() || list.empty()) return Fail(error, path, "expected a list of pictures");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            ArtPicture picture;
            if (!ReadPicture(packages, list[i], path + "[" + std::to_string(i) + "]", picture, error))
                return false;
            m_ground[name].push_back(picture);
        }
    }
    return true;
}

// When the file cannot be read or parsed, Read is not reached and the table loaded before stays in
// place.
bool PlayArt::Load(const std::string& path, std::string& error) {
    Json::Value table;
    return ReadJsonFile(path, table, error) && Read(table, error);
}

// Returns a copy, which stays valid after another Read. An unknown name gives an empty map and no
// error.
std::map<std::size_t, ArtPicture> PlayArt::SpriteFrames(const std::string& name) const {
    const auto it = m_sprites.find(name);
    return it == m_sprites.end() ? std::map<std::size_t, ArtPicture>{} : it->second;
}

std::vector<std::string> PlayArt::SpriteNames() const {
    std::vector<std::string> names;
    for (const auto& [name, frames] : m_sprites) names.push_back(name);
    return names;
}

std::vector<ArtPicture> PlayArt::Ground(const std::string& name) const {
    const auto it = m_ground.find(name);
    return it == m_ground.end() ? std::vector<ArtPicture>{} : it->second;
}

// The returned surface belongs to the cache. Failures are not stored, so a missing file is tried
// again at the next call. The cache is filled from const methods, so threads sharing one PlayArt
// need a lock.
cairo_surface_t* PlayArt::Surface(const std::string& path, std::string& error) const {
    const auto found = m_surfaces.find(path);
    if (found != m_surfaces.end()) return found->second;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // On failure cairo returns a surface in an error state and not null, so the status has to be
    // asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = "cannot read the picture " + path + " (is its package installed?)";
        return nullptr;
    }
    m_surfaces[path] = surface;
    return surface;
}

// Gives the picture with its light and player colour applied, or the plain surface when neither
// changes anything. The copy is made once per combination of path, colour and light. Where the
// mask is white the pixel takes the player colour, shaded by its own lightness; where it is black
// it keeps its own colour.
cairo_surface_t* PlayArt::Coloured(const ArtPicture& picture, std::string& error) const {
    cairo_surface_t* plain = Surface(picture.path, error);
    if (plain == nullptr || (!picture.hasPlayerColour && picture.light == 1)) return plain;
    const ArtColour c = picture.hasPlayerColour ? picture.playerColour : ArtColour{0, 0, 0, 1};
    char key[64];
    // The leading 1 or 0 keeps a black player colour apart from a picture that only has a light.
    // Colour alpha is left out because the blend does not use it. Lights that agree to three
    // decimals share one copy.
    std::snprintf(key, sizeof key, "#%d,%.3f,%.3f,%.3f*%.3f", picture.hasPlayerColour ? 1 : 0, c.r, c.g, c.b,
                  picture.light);
    const std::string name = picture.path + key;
    const auto found = m_surfaces.find(name);
    if (found != m_surfaces.end()) return found->second;
    // Drops the four characters of the extension, so "unit.png" looks for "unit_pc.png" in the
    // same folder.
    const std::string maskPath = picture.path.substr(0, picture.path.size() - 4) + "_pc.png";
    // With only a light there is no mask; the picture stands in so that the size check and row
    // pointers work, and share is forced to 0 below.
    cairo_surface_t* mask = picture.hasPlayerColour ? Surface(maskPath, error) : plain;
    if (mask == nullptr) return nullptr;
    const int w = cairo_image_surface_get_width(plain), h = cairo_image_surface_get_height(plain);
    // The loop reads the mask at the picture's coordinates, so a smaller mask would be read past
    // its end.
    if (cairo_image_surface_get_width(mask) != w || cairo_image_surface_get_height(mask) != h) {
        error = "the player-colour mask " + maskPath + " is not the size of its picture";
        return nullptr;
    }
    // Painting into an ARGB32 surface gives the loop one 32-bit premultiplied word per pixel,
    // whichever format the PNG was loaded in. It also leaves the cached plain picture untouched.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, plain, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // cairo requires a flush before pixels are accessed directly, and the mark_dirty after the
    // loop so that it notices the changes.
    cairo_surface_flush(out);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(out);
    const unsigned char* lit = cairo_image_surface_get_data(mask);
    // Rows may be padded, and the two surfaces may differ in that, so each is stepped by its own
    // stride.
    const int stride = cairo_image_surface_get_stride(out), maskStride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* m =
            reinterpret_cast<const std::uint32_t*>(lit + static_cast<std::ptrdiff_t>(y) * maskStride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const double a = (p >> 24) / 255.0;
            // The mask's lightness (premultiplied by its own alpha) is how far the colour goes.
            const double share = picture.hasPlayerColour ? ((m[x] >> 8) & 0xFF) / 255.0 : 0;
            // A fully transparent pixel has no colour to recover, and the division by a below
            // needs a above 0.
            if (a <= 0) continue;
            double rgb[3];
            // Undoes the premultiplying and applies the light; the shift 16 - 8 * k picks red,
            // green and blue for k 0, 1 and 2. Alpha 128 with red 64 gives 64 / 128 = 0.5, so a
            // light of 1.5 makes it 0.75.
            for (int k = 0; k < 3; ++k)
                rgb[k] = std::min(1.0, ((p >> (16 - 8 * k)) & 0xFF) / 255.0 / a * picture.light);
            const double light = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
            // Keeps the picture's shading in the tinted parts: black gives 0.35, a lightness of
            // 0.5 gives 0.9, and the cap of 1.25 is reached at about 0.82. Each tint channel is
            // limited to 1 again below.
            const double shade = std::min(1.25, 0.35 + 1.1 * light);
            const double tint[3] = {c.r, c.g, c.b};
            std::uint32_t v = p & 0xFF000000u;
            // Mixes by share, then multiplies by alpha again. For a channel of 0.2, tint 1, shade
            // 0.9 and share 0.5 the result is 0.1 + 0.45 = 0.55. The clamp before the
            // multiplication keeps each channel at or below alpha, as premultiplied pixels
            // require.
            for (int k = 0; k < 3; ++k) {
                const double mixed = rgb[k] * (1 - share) + std::min(1.0, tint[k] * shade) * share;
                v |= static_cast<std::uint32_t>(std::lround(std::clamp(mixed, 0.0, 1.0) * a * 255))
                     << (16 - 8 * k);
            }
            row[x] = v;
        }
    }
    cairo_surface_mark_dirty(out);
    // From here the cache owns the copy, and the destructor frees it with the others.
    m_surfaces[name] = out;
    return out;
}

namespace {

// The crop of `picture` in `surface`, or false when it does not lie inside it.
bool CropOf(const ArtPicture& picture, cairo_surface_t* surface, std::array<int, 4>& crop,
            std::string& error) {
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // A crop width of 0 means none was given, which selects the whole picture.
    crop = picture.crop[2] == 0 ? std::array<int, 4>{0, 0, w, h} : picture.crop;
    if (picture.sheet[0] != 0) {
        const int columns = picture.sheet[0], rows = picture.sheet[1], frame = picture.sheet[2];
        // Cells must be whole pixels; a remainder would shift the later cells and let neighbours
        // show at the edges.
        if (w % columns != 0 || h % rows != 0) {
            error = picture.path + " (" + std::to_string(w) + " x " + std::to_string(h) +
                    ") does not divide into " + std::to_string(columns) + " x " + std::to_string(rows) +
                    " cells";
            return false;
        }
        // Frames run along the rows. On a 256 x 128 picture with 4 columns and 2 rows, frame 5 is
        // column 1, row 1, so the crop is {64, 64, 64, 64}.
        crop = {frame % columns * (w / columns), frame / columns * (h / rows), w / columns, h / rows};
    }
    if (crop[0] + crop[2] > w || crop[1] + crop[3] > h) {
        error = "the crop lies outside " + picture.path + " (" + std::to_string(w) + " x " +
                std::to_string(h) + ")";
        return false;
    }
    return true;
}

}  // namespace

// Works like Surface: the handle stays owned by the cache, and a failure is not remembered. It is
// returned as void*, so callers cast it back to RsvgHandle*.
void* PlayArt::Document(const std::string& path, std::string& error) const {
    const auto found = m_documents.find(path);
    if (found != m_documents.end()) return found->second;
    GError* failure = nullptr;
    RsvgHandle* document = rsvg_handle_new_from_file(path.c_str(), &failure);
    if (document == nullptr) {
        error = "cannot read the picture " + path + " (is its package installed?)";
        if (failure != nullptr) g_error_free(failure);
        return nullptr;
    }
    m_documents[path] = document;
    return document;
}

namespace {

// An SVG document's size in pixels (its width and height, else its view
// box) and the box its drawing covers inside it: the crop an SVG picture
// without one gets, so a drawing on a larger page fills its frame.
bool SvgBoxes(RsvgHandle* document, const std::string& path, double& width, double& height,
              std::array<double, 4>& ink, std::string& error) {
    gdouble w = 0, h = 0;
    // Fails for a document whose width and height do not resolve to pixels; its view box then
    // supplies the size. With neither there is no scale to work from, and the picture is refused.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(document, &w, &h) || w <= 0 || h <= 0) {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasBox = FALSE;
        RsvgLength lw, lh;
        RsvgRectangle box;
        rsvg_handle_get_intrinsic_dimensions(document, &hasWidth, &lw, &hasHeight, &lh, &hasBox, &box);
        if (!hasBox || box.width <= 0 || box.height <= 0) {
            error = "the picture " + path + " has no size";
            return false;
        }
        w = box.width;
        h = box.height;
    }
    width = w;
    height = h;
    const RsvgRectangle page = {0, 0, w, h};
    RsvgRectangle drawn, logical;
    GError* failure = nullptr;
    // The null id asks for the whole document. A failed or empty measurement is no error: the page
    // itself is taken as the drawn box.
    if (!rsvg_handle_get_geometry_for_layer(document, nullptr, &page, &drawn, &logical, &failure) ||
        drawn.width <= 0 || drawn.height <= 0) {
        if (failure != nullptr) g_error_free(failure);
        drawn = page;
    }
    // Only what lies on the page: some drawings keep shapes beside it.
    const double x0 = std::max(drawn.x, 0.0), y0 = std::max(drawn.y, 0.0);
    const double x1 = std::min(drawn.x + drawn.width, w), y1 = std::min(drawn.y + drawn.height, h);
    // On a 100 x 100 page, a drawing from x = -20 with width 80 keeps 0 to 60. If nothing of it
    // lies on the page, the whole page is used.
    ink = x1 > x0 && y1 > y0 ? std::array<double, 4>{x0, y0, x1 - x0, y1 - y0}
                             : std::array<double, 4>{0, 0, w, h};
    return true;
}

}  // namespace

namespace {

// Clips `cr` to the picture's "clip" shape in the box (x, y, width, height).
void ClipShape(cairo_t* cr, const std::string& shape, double x, double y, double width, double height) {
    if (shape == "diamond") {
        cairo_move_to(cr, x + width / 2, y);
        cairo_line_to(cr, x + width, y + height / 2);
        cairo_line_to(cr, x + width / 2, y + height);
        cairo_line_to(cr, x, y + height / 2);
        cairo_close_path(cr);
    } else if (shape == "ellipse") {
        // The unit circle is added under a scale that stretches it to the box. The restore takes
        // the scale back but not the path, because cairo does not save the path with its state.
        cairo_save(cr);
        cairo_translate(cr, x + width / 2, y + height / 2);
        cairo_scale(cr, width / 2, height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    } else {
        cairo_rectangle(cr, x, y, width, height);
    }
    // Narrows the current clip and uses up the path. Only a cairo_restore widens it again, so
    // callers must have saved cr first and have no path open.
    cairo_clip(cr);
}

}  // namespace

// Draws the picture's crop into the given box, in one of three ways: tiled over it, placed by its
// anchor at a given scale, or fitted inside it with its proportions kept. box holds the source
// area, in pixels of the PNG or of the SVG's page. Whatever falls outside the target box or its
// clip shape is cut off.
bool PlayArt::Paint(cairo_t* cr, const ArtPicture& picture, double x, double y, double width, double height,
                    std::string& error) const {
    const bool svg = IsSvg(picture.path);
    cairo_surface_t* surface = nullptr;
    RsvgHandle* document = nullptr;
    std::array<double, 4> box;
    double pageWidth = 0, pageHeight = 0;
    if (svg) {
        document = static_cast<RsvgHandle*>(Document(picture.path, error));
        if (document == nullptr || !SvgBoxes(document, picture.path, pageWidth, pageHeight, box, error))
            return false;
        // A given crop replaces the drawn area found by SvgBoxes. It is tested against the page
        // here because CropOf handles only surfaces.
        if (picture.crop[2] != 0) {
            if (picture.crop[0] + picture.crop[2] > pageWidth ||
                picture.crop[1] + picture.crop[3] > pageHeight) {
                error = "the crop lies outside " + picture.path;
                return false;
            }
            box = {double(picture.crop[0]), double(picture.crop[1]), double(picture.crop[2]),
                   double(picture.crop[3])};
        }
    } else {
        surface = Coloured(picture, error);
        std::array<int, 4> crop;
        if (surface == nullptr || !CropOf(picture, surface, crop, error)) return false;
        box = {double(crop[0]), double(crop[1]), double(crop[2]), double(crop[3])};
    }
    if (picture.tiled && !svg) {
        // The crop as its own surface, repeated over the box from its corner.
        cairo_surface_t* cell = cairo_surface_create_for_rectangle(surface, box[0], box[1], box[2], box[3]);
        cairo_save(cr);
        // Clips before the translate and scale, because the shape is given in the caller's
        // coordinates.
        ClipShape(cr, picture.clip, x, y, width, height);
        cairo_translate(cr, x, y);
        // The scale applies to the repeat as well: a 64 pixel crop at scale 0.5 repeats every 32
        // units.
        cairo_scale(cr, picture.scale, picture.scale);
        cairo_set_source_surface(cr, cell, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(cell);
        return true;
    }
    // The smaller ratio makes both sides fit. A 200 x 100 crop in a 100 x 100 box gets scale 0.5
    // and covers 100 x 50; dy is then y + 50 at the bottom, or y + 25 when centred.
    double scale = std::min(width / box[2], height / box[3]);
    double dx = x + (width - box[2] * scale) / 2;
    double dy = y + (picture.bottom ? height - box[3] * scale : (height - box[3] * scale) / 2);
    // Puts the anchor, counted in pixels from the crop's corner, on the middle of the box. For
    // anchor [32, 60], scale 0.5 and a 100 x 100 box, the corner lands at x + 34, y + 20.
    if (picture.anchored) {
        scale = picture.scale;
        dx = x + width / 2 - picture.anchor[0] * scale;
        dy = y + height / 2 - picture.anchor[1] * scale;
    }
    cairo_save(cr);
    ClipShape(cr, picture.clip, x, y, width, height);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, scale, scale);
    bool painted = true;
    if (svg) {
        // librsvg draws the whole page, so a second clip limits it to the crop.
        cairo_rectangle(cr, 0, 0, box[2], box[3]);
        cairo_clip(cr);
        // Shifts the page so that the crop's corner falls on the origin, which already stands at
        // the target position.
        const RsvgRectangle page = {-box[0], -box[1], pageWidth, pageHeight};
        GError* failure = nullptr;
        painted = rsvg_handle_render_document(document, cr, &page, &failure);
        if (!painted) {
            error = "cannot draw the picture " + picture.path + ": " +
                    (failure != nullptr ? failure->message : "librsvg failed");
            if (failure != nullptr) g_error_free(failure);
        }
    } else {
        cairo_set_source_surface(cr, surface, -box[0], -box[1]);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        // Filling just this rectangle keeps the parts of the picture around the crop from showing.
        cairo_rectangle(cr, 0, 0, box[2], box[3]);
        cairo_fill(cr);
    }
    // Reached after a failed SVG drawing too, so cr gets its state back either way.
    cairo_restore(cr);
    return painted;
}

// Covers the current clip of cr with repeats of the crop, one copy taking periodX by periodY user
// units. Both periods must be above 0, since they are divisors below. When mirrored, the repeated
// tile holds four copies flipped against each other, so neighbouring edges match even if the
// picture does not join up with itself. The pattern remains the source of cr afterwards.
bool PlayArt::PaintTexture(cairo_t* cr, const ArtPicture& picture, double x, double y, double periodX,
                           double periodY, bool mirrored, std::string& error) const {
    // An SVG leaves the surface null, so the message set below is the one returned with false.
    cairo_surface_t* surface = IsSvg(picture.path) ? nullptr : Coloured(picture, error);
    std::array<int, 4> crop;
    if (IsSvg(picture.path)) error = "a ground texture is a PNG picture: " + picture.path;
    if (surface == nullptr || !CropOf(picture, surface, crop, error)) return false;
    const int w = crop[2], h = crop[3];
    const int n = mirrored ? 2 : 1;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n * w, n * h);
    cairo_t* t = cairo_create(tile);
    // Bit 0 of k flips sideways and bit 1 flips upside down, so 0 to 3 give the four cells. For a
    // flipped cell, the move to 2 * w followed by a scale of -1 maps 0..w onto 2w..w, the right
    // half.
    for (int k = 0; k < n * n; ++k) {
        const bool mx = (k & 1) != 0, my = (k & 2) != 0;
        cairo_save(t);
        cairo_translate(t, mx ? 2 * w : 0, my ? 2 * h : 0);
        cairo_scale(t, mx ? -1 : 1, my ? -1 : 1);
        cairo_set_source_surface(t, surface, -crop[0], -crop[1]);
        cairo_rectangle(t, 0, 0, w, h);
        cairo_fill(t);
        cairo_restore(t);
    }
    cairo_destroy(t);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t m;
    // Pattern space from user space: the tile's corner at (x, y), each picture in it a period.
    cairo_matrix_init_scale(&m, w / periodX, h / periodY);
    // The translate is applied before the scale. With w = 64 and periodX = 32, the point x + 32
    // maps to tile pixel 64, the start of the next copy. A mirrored tile repeats in full after two
    // periods.
    cairo_matrix_translate(&m, -x, -y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // cr holds its own reference to the pattern, and the pattern one to the tile, so the local
    // ones can go.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
    return true;
}

// Uses the plain surface, since recolouring does not change the size and needs no mask here. An
// SVG returns false without setting a message.
bool PlayArt::PictureCrop(const ArtPicture& picture, std::array<int, 4>& crop, std::string& error) const {
    cairo_surface_t* surface = IsSvg(picture.path) ? nullptr : Surface(picture.path, error);
    return surface != nullptr && CropOf(picture, surface, crop, error);
}

// Opens what Paint would need, without drawing, so a bad path, mask, sheet or crop can be reported
// early. What it opens stays in the caches for the painting that follows.
bool PlayArt::CheckPicture(const ArtPicture& picture, std::string& error) const {
    for (const ArtPicture& layer : picture.layers) {
        // A layer with no picture has no file to check, and layers hold no further layers.
        if (!layer.path.empty() && !CheckPicture(layer, error)) return false;
    }
    if (picture.path.empty()) return true;
    if (!IsSvg(picture.path)) {
        // Takes the recoloured copy and not the plain picture, so a missing or wrongly sized mask
        // is found too.
        cairo_surface_t* surface = Coloured(picture, error);
        std::array<int, 4> crop;
        return surface != nullptr && CropOf(picture, surface, crop, error);
    }
    RsvgHandle* document = static_cast<RsvgHandle*>(Document(picture.path, error));
    double width = 0, height = 0;
    std::array<double, 4> ink;
    if (document == nullptr || !SvgBoxes(document, picture.path, width, height, ink, error)) return false;
    if (picture.crop[2] != 0 &&
        (picture.crop[0] + picture.crop[2] > width || picture.crop[1] + picture.crop[3] > height)) {
        error = "the crop lies outside " + picture.path;
        return false;
    }
    return true;
}

namespace {

// `text` as large as fits the box, centred in it: a bold serif face, a dark
// outline under a light fill, and a soft shadow below, so it reads over any
// scene.
// The title's face, straight from its file (no font configuration to search
// or cache); cairo frees the FreeType face with its own. Null when missing.
cairo_font_face_t* TitleFace() {
    // Set up on the first call and kept for the rest of the process, because the faces made from
    // it depend on it.
    static FT_Library library = nullptr;
    if (library == nullptr && FT_Init_FreeType(&library) != 0) return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 0, &ftFace) != 0)
        return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    static const cairo_user_data_key_t key{};
    // cairo does not take over the FreeType face. Tying FT_Done_Face to the cairo face frees it
    // only when the last reference has gone, which may be later than the caller's own destroy.
    if (cairo_font_face_set_user_data(face, &key, ftFace, [](void* f) {
            FT_Done_Face(static_cast<FT_Face>(f));
        }) != CAIRO_STATUS_SUCCESS) {
        // The callback was not attached, so the FreeType face has to be freed by hand, after the
        // cairo face that uses it.
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    return face;
}

// Measures the text at size 100, scales that to the box and measures again for the exact position.
// Then it paints shadow, outline and fill in that order, each over the last. Without the font file
// it draws nothing and reports no error.
void DrawTitle(cairo_t* cr, const std::string& text, double x, double y, double width, double height,
               const ArtColour& fill, const ArtColour& outline) {
    cairo_font_face_t* face = TitleFace();
    if (face == nullptr) return;
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Text made only of spaces has no ink, and its zero size would be a divisor below.
    if (ext.width <= 0 || ext.height <= 0) {
        cairo_restore(cr);
        cairo_font_face_destroy(face);
        return;
    }
    // The outline takes a tenth of the letters' height; leave room for it.
    const double size = 100 * std::min(width / (ext.width * 1.08), height / (ext.height * 1.25));
    // For text measuring 500 x 80 in a box of 270 x 100 the ratios are 270 / 540 = 0.5 and 100 /
    // 100 = 1, so the size becomes 50.
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text.c_str(), &ext);
    // The extents describe the ink, which starts at the bearings and not at the text origin.
    // Subtracting them centres the visible letters.
    const double tx = x + (width - ext.width) / 2 - ext.x_bearing;
    const double ty = y + (height - ext.height) / 2 - ext.y_bearing;
    const double line = std::max(1.0, ext.height * 0.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The shadow is offset right and down by parts of the line width, so it grows with the
    // letters.
    cairo_move_to(cr, tx + line * 0.4, ty + line * 0.6);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, line * 1.4);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_move_to(cr, tx, ty);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, outline.r, outline.g, outline.b, outline.a);
    cairo_set_line_width(cr, line);
    // The stroke lies half inside and half outside the letters. The fill comes after it and covers
    // the inner half, which is why the path is preserved.
    cairo_stroke_preserve(cr);
    // Runs from the top to the bottom of the ink, lighter to darker: a fill red of 0.5 becomes
    // 0.65 at the top and 0.4 at the bottom.
    cairo_pattern_t* gold =
        cairo_pattern_create_linear(0, ty + ext.y_bearing, 0, ty + ext.y_bearing + ext.height);
    cairo_pattern_add_color_stop_rgba(gold, 0, std::min(1.0, fill.r * 1.1 + 0.1),
                                      std::min(1.0, fill.g * 1.1 + 0.1), std::min(1.0, fill.b * 1.1 + 0.1),
                                      fill.a);
    cairo_pattern_add_color_stop_rgba(gold, 1, fill.r * 0.8, fill.g * 0.75, fill.b * 0.6, fill.a);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    cairo_restore(cr);
    cairo_font_face_destroy(face);
}

}  // namespace

// Expects the frame's corner at the origin of cr. Layers are painted first, in list order, with
// the same size, shape and colour, so they lie beneath the entry's own parts. After a failure,
// what was painted before it stays on cr.
bool PlayArt::PaintFrame(cairo_t* cr, const ArtPicture& entry, double width, double height,
                         const std::string& shape, const ArtColour& colour, std::string& error) const {
    for (const ArtPicture& layer : entry.layers) {
        if (!PaintFrame(cr, layer, width, height, shape, colour, error)) return false;
    }
    // A box of the frame, or the whole frame.
    const auto within = [&](const std::array<int, 4>& box) {
        // A width of 0 marks a box that was not given; ReadBox refuses such a box in the table.
        return box[2] == 0
                   ? std::array<double, 4>{0, 0, width, height}
                   : std::array<double, 4>{double(box[0]), double(box[1]), double(box[2]), double(box[3])};
    };
    if (entry.plate.present) {
        const std::array<double, 4> at = within(entry.plate.box);
        cairo_save(cr);
        cairo_translate(cr, at[0], at[1]);
        DrawPlate(cr, at[2], at[3], entry.plate.shape.empty() ? shape : entry.plate.shape,
                  entry.plate.hasColour ? entry.plate.colour : colour, entry.plate.piece);
        cairo_restore(cr);
        // Panels are placed in the frame's coordinates, not the plate's, so they are drawn after
        // the plate's translation has been restored.
        for (const std::array<int, 4>& panel : entry.plate.panels) {
            cairo_save(cr);
            cairo_translate(cr, panel[0], panel[1]);
            DrawPlate(cr, panel[2], panel[3], "rect", entry.plate.panelColour, "");
            cairo_restore(cr);
        }
    }
    const std::array<double, 4> b = within(entry.box);
    // A negative inset means none was given: a plate then leaves a margin of 0.14, anything else
    // none. The share is taken of the shorter side, so the margin is equal all round: a 100 x 50
    // plate loses 7 on each side and leaves 86 x 36.
    const double share = entry.inset >= 0 ? entry.inset : entry.plate.present ? 0.14 : 0;
    const double inset = share * std::min(b[2], b[3]);
    const double x = b[0] + inset, y = b[1] + inset, w = b[2] - 2 * inset, h = b[3] - 2 * inset;
    if (!entry.symbol.empty()) DrawSymbol(cr, entry.symbol, x, y, w, h, entry.symbolColour, entry.turn);
    if (!entry.path.empty() && !Paint(cr, entry, x, y, w, h, error)) return false;
    if (!entry.title.empty()) {
        // The title uses its own box, or the whole frame, and ignores the inset.
        const std::array<double, 4> t = within(entry.titleBox);
        DrawTitle(cr, entry.title, t[0], t[1], t[2], t[3], entry.titleColour, entry.titleOutline);
    }
    return true;
}

// Averages the opaque pixels of the crop, each channel from 0 to 1. It reads the plain PNG, so the
// entry's light and player colour do not count.
bool PlayArt::MeanColour(const ArtPicture& picture, std::array<double, 3>& rgb, std::string& error) const {
    cairo_surface_t* surface = Surface(picture.path, error);
    std::array<int, 4> crop;
    if (surface == nullptr || !CropOf(picture, surface, crop, error)) return false;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Only ARGB32 has a meaningful top byte; in cairo's RGB24 it is unused, so testing it there
    // could skip valid pixels.
    const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    double sum[3] = {0, 0, 0};
    double count = 0;
    for (int row = crop[1]; row < crop[1] + crop[3]; ++row) {
        const auto* p =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int col = crop[0]; col < crop[0] + crop[2]; ++col) {
            const std::uint32_t v = p[col];
            if (alpha && (v >> 24) != 0xFF) continue;  // premultiplied edges would darken the mean
            for (int k = 0; k < 3; ++k) sum[k] += ((v >> (16 - 8 * k)) & 0xFF) / 255.0;
            count += 1;
        }
    }
    // With no opaque pixel there is nothing to average, and the division below would be by zero.
    if (count == 0) {
        error = "the crop of " + picture.path + " has no opaque pixel";
        return false;
    }
    for (int k = 0; k < 3; ++k) rgb[static_cast<std::size_t>(k)] = sum[k] / count;
    return true;
}

}  // namespace larktool
