/*
 * Draws sprites and terrain textures from JSON descriptions, using entries of the play set's art
 * table, picture files or labelled placeholders. The sprite functions share one path: ReadFrames
 * expands the description into a flat list of frames and animations, and DrawFramePictures makes
 * one picture per frame. DrawSprite then packs the pictures into a texture and builds the sprite's
 * tables, while DrawSpriteSheet and DrawSpritePictures lay them out or return them. A frame's
 * index ties everything together: frames, pictures, modules and art table entries use the same
 * number, so the order from ReadFrames must be kept. DrawTerrainAtlas works apart from this and
 * paints the ground diamonds straight onto one surface.
 */
#include "tools/larktool/SpriteArt.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "game/map/format/TileMapFile.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/Atlas.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PlayArt.h"
#include "tools/larktool/PvrVerb.h"

namespace larktool {

using kesto::Pellis::SpriteFile;

namespace {

// Also bounds origins, rectangles and markers, so that they fit the sprite's 16-bit fields after
// the casts.
constexpr int kMaxSide = 2048;
constexpr std::size_t kMaxFrames = 1024;
constexpr std::size_t kMaxAnimatedFrames = 256;  // animation frames name frames with one byte
const char* const kDefaultFace = "dejavu/DejaVuSans-Bold.ttf";
const char* const kSystemFontFolder = "/usr/share/fonts/truetype";

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// One frame after counted entries are expanded. Width and height may stay 0 when `image` is set,
// until DrawFramePictures fills them in from the loaded picture.
struct FrameArt {
    std::string label;
    int width = 0;
    int height = 0;
    Colour colour;
    // When false, the drawing functions take HueFor of the frame's index instead of `colour`.
    bool hasColour = false;
    std::string shape = "rect";
    // DrawSprite tests `placed` first, then `bottom`, then `centred`; with none of them set the
    // origin is the top-left corner.
    bool centred = true;
    bool bottom = false;  // the middle of the bottom edge at the origin
    bool placed = false;  // the origin at (originX, originY) of the frame
    int originX = 0;
    int originY = 0;
    std::string image;  // a picture file drawn instead of the shape and label
    // A frame drawn in nine pieces: its number alone, in its top-left corner
    // square of this side, which is never stretched (0: label and number centred).
    int corner = 0;
    bool unused = false;  // "unused" or "spare": a number the code never shows
    // Hit rectangles and markers, relative to the frame's origin.
    std::vector<SpriteFile::Rect> rects;
    std::vector<std::array<int, 2>> markers;
};

// Accepts "#rrggbb" and "#rrggbbaa" and leaves `out` untouched when it fails. "#ff8000" gives red
// 1, green 128/255, blue 0 and alpha 1.
bool ParseColour(const Json::Value& v, Colour& out) {
    if (!v.isString()) return false;
    const std::string s = v.asString();
    if (s.size() != 7 && s.size() != 9) return false;
    // Checking the digits here means std::stoi below meets only hexadecimal pairs and cannot
    // throw.
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    auto byte = [&](std::size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0; };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0};
    return true;
}

// A colour of its own for frame i: hues spread by the golden angle.
Colour HueFor(std::size_t i) {
    // HSV to RGB with fixed saturation and value; h is the sixth of the colour circle, 0 up to
    // just below 6. Frame 1 has hue 137.508, so h = 2.29 and x = 0.29, which gives about (0.38,
    // 0.85, 0.52), a green. Neighbouring frames thus get clearly different colours without a
    // table.
    const double h = std::fmod(static_cast<double>(i) * 137.508, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    const double s = 0.55, v = 0.85, c = v * s, m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0:
            r = c, g = x * c;
            break;
        case 1:
            r = x * c, g = c;
            break;
        case 2:
            g = c, b = x * c;
            break;
        case 3:
            g = x * c, b = c;
            break;
        case 4:
            r = x * c, b = c;
            break;
        default:
            r = c, b = x * c;
            break;
    }
    return {r + m, g + m, b + m, 1.0};
}

// "rects" and "markers" of an entry.
bool ReadMarks(const Json::Value& e, const std::string& path, FrameArt& art, std::string& error) {
    for (const char* key : {"rects", "markers"}) {
        const Json::Value& list = e[key];
        if (list.isNull()) continue;
        // The sprite keeps these counts in one byte, and a frame's module count is 1 for its
        // picture plus its markers, so 254 markers make 255.
        if (!list.isArray() || list.size() > 254)
            return Fail(error, Member(path, key), "expected an array of at most 254");
        const bool rects = std::string(key) == "rects";
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const std::string at = Member(path, key) + "[" + std::to_string(i) + "]";
            int x = 0, y = 0, width = 0, height = 0;
            if (!CheckMembers(list[i], at,
                              rects ? std::initializer_list<const char*>{"x", "y", "width", "height"}
                                    : std::initializer_list<const char*>{"x", "y"},
                              error) ||
                !ReadInt(list[i], "x", -kMaxSide, kMaxSide, x, at, error, true) ||
                !ReadInt(list[i], "y", -kMaxSide, kMaxSide, y, at, error, true) ||
                (rects && (!ReadInt(list[i], "width", 0, kMaxSide, width, at, error, true) ||
                           !ReadInt(list[i], "height", 0, kMaxSide, height, at, error, true)))) {
                return false;
            }
            if (rects) {
                // The casts lose nothing: ReadInt has held the positions to -2048 to 2048 and the
                // sizes to 0 to 2048.
                art.rects.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                     static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)});
            } else {
                art.markers.push_back({x, y});
            }
        }
    }
    return true;
}

// The entry's frames that keep its rectangles and markers: "marked", or all.
bool ReadMarked(const Json::Value& e, const std::string& path, int count, std::set<int>& out,
                std::string& error) {
    // The numbers count within the entry, from 0, not within the sprite. With count 4 and "marked"
    // [0, 2], ReadFrames strips the marks from copies 1 and 3; an empty array strips them from
    // every copy. A count of 0, an entry without "count", is treated as one frame.
    out.clear();
    const Json::Value& list = e["marked"];
    if (list.isNull()) {
        for (int k = 0; k < std::max(count, 1); ++k) out.insert(k);
        return true;
    }
    if (!list.isArray()) return Fail(error, Member(path, "marked"), "expected an array of frame numbers");
    for (const Json::Value& v : list) {
        if (!v.isInt() || v.asInt() < 0 || v.asInt() >= std::max(count, 1))
            return Fail(error, Member(path, "marked"), "expected frame numbers of the entry");
        out.insert(v.asInt());
    }
    return true;
}

// Reads one entry of "frames" or, with `animation`, one of "animations" that brings its own
// frames. Only the animation form has "time", and only the plain form has "image" and "corner".
// The result is a template: ReadFrames copies it `count` times and numbers the labels.
bool ReadArt(const Json::Value& e, const std::string& path, FrameArt& art, int& count, std::string& error,
             bool animation, int& time) {
    const bool members = animation ? CheckMembers(e, path,
                                                  {"label", "count", "time", "width", "height", "colour",
                                                   "shape", "origin", "rects", "markers", "marked"},
                                                  error)
                                   : CheckMembers(e, path,
                                                  {"label", "count", "width", "height", "colour", "shape",
                                                   "origin", "image", "rects", "markers", "marked", "corner"},
                                                  error);
    if (!members) return false;
    if (!e["image"].isNull()) {
        if (!e["image"].isString() || e["image"].asString().empty()) {
            return Fail(error, Member(path, "image"), "expected a picture file name");
        }
        art.image = e["image"].asString();
    }
    // With a picture file the size comes from the file, so width and height are demanded only
    // without one.
    const bool sized = art.image.empty();
    if (!e["label"].isNull() && !e["label"].isString())
        return Fail(error, Member(path, "label"), "expected a text");
    // A missing label reads as an empty string, since jsoncpp turns null into one.
    art.label = e["label"].asString();
    // Only the beginning of the label is compared, so "unused 3" and "spare parts" both match. The
    // flag is set before ReadFrames appends numbers, and the copies inherit it.
    art.unused = art.label.rfind("unused", 0) == 0 || art.label.rfind("spare", 0) == 0;
    // A plain entry keeps 0 when it has no "count", which ReadFrames takes as a single frame with
    // its label unchanged. That differs from "count": 1, whose one frame gets " 0" added to its
    // label.
    count = animation ? 1 : 0;
    if (!ReadInt(e, "count", 1, 255, count, path, error, animation) ||
        !ReadInt(e, "width", 1, kMaxSide, art.width, path, error, sized) ||
        !ReadInt(e, "height", 1, kMaxSide, art.height, path, error, sized) ||
        (animation && !ReadInt(e, "time", 0, 255, time, path, error)) ||
        (!animation && !ReadInt(e, "corner", 0, kMaxSide, art.corner, path, error, false))) {
        return false;
    }
    if (!e["colour"].isNull()) {
        if (!ParseColour(e["colour"], art.colour))
            return Fail(error, Member(path, "colour"), "expected #rrggbb or #rrggbbaa");
        art.hasColour = true;
    }
    if (!e["shape"].isNull()) {
        // A value that is not a string becomes an empty name, which the comparison below turns
        // into the error message.
        art.shape = e["shape"].isString() ? e["shape"].asString() : "";
        if (art.shape != "rect" && art.shape != "ellipse" && art.shape != "diamond") {
            return Fail(error, Member(path, "shape"), "expected rect, ellipse or diamond");
        }
    }
    if (e["origin"].isArray()) {
        const Json::Value& at = e["origin"];
        if (at.size() != 2 || !IntIn(at[0], -kMaxSide, kMaxSide) || !IntIn(at[1], -kMaxSide, kMaxSide))
            return Fail(error, Member(path, "origin"), "expected [x, y] in the frame");
        // DrawSprite shifts the picture by minus this point, so [10, 4] puts the frame's pixel
        // (10, 4) at the sprite's origin.
        art.placed = true;
        art.centred = false;
        art.originX = at[0].asInt();
        art.originY = at[1].asInt();
    } else if (!e["origin"].isNull()) {
        const std::string origin = e["origin"].isString() ? e["origin"].asString() : "";
        if (origin != "centre" && origin != "top-left" && origin != "bottom") {
            return Fail(error, Member(path, "origin"), "expected centre, top-left or bottom");
        }
        // "top-left" clears both flags, which gives an offset of 0 in DrawSprite.
        art.centred = origin == "centre";
        art.bottom = origin == "bottom";
    }
    return ReadMarks(e, path, art, error);
}

// An animation that shows frame "frame" of those listed before (no frame of
// its own); "repeat" n makes n such animations.
bool ReadShownFrame(const Json::Value& e, const std::string& path, int& frame, int& repeat, int& time,
                    std::string& error) {
    // Only the range of a byte is checked here. Whether the frame exists is settled at the end of
    // ReadFrames, when the number of frames is known. `repeat` and `time` keep the caller's values
    // when their members are absent.
    return CheckMembers(e, path, {"frame", "repeat", "time"}, error) &&
           ReadInt(e, "frame", 0, static_cast<int>(kMaxAnimatedFrames) - 1, frame, path, error, true) &&
           ReadInt(e, "repeat", 1, 255, repeat, path, error) && ReadInt(e, "time", 0, 255, time, path, error);
}

// Adds the shape's outline to cairo's current path, `inset` pixels inside the frame; filling or
// stroking is left to the caller. A shape name other than "ellipse" or "diamond" gives the
// rectangle.
void ShapePath(cairo_t* cr, const FrameArt& art, double inset) {
    const double w = art.width, h = art.height;
    if (art.shape == "ellipse") {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        // The floor of 0.5 keeps the scale from reaching 0, which cairo rejects by putting the
        // context into an error state. A 1-pixel frame with inset 0.5 would get there: 1 / 2 - 0.5
        // = 0.
        cairo_scale(cr, std::max(w / 2 - inset, 0.5), std::max(h / 2 - inset, 0.5));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Restoring before the caller strokes keeps the path but drops the scale; otherwise the
        // rim of an ellipse would be stretched with it.
        cairo_restore(cr);
    } else if (art.shape == "diamond") {
        cairo_move_to(cr, w / 2, inset);
        cairo_line_to(cr, w - inset, h / 2);
        cairo_line_to(cr, w / 2, h - inset);
        cairo_line_to(cr, inset, h / 2);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
    }
}

// Centres `text` in the box (x, y, w, h) at the largest size up to `size` that fits.
void CentredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size) {
    // The caller must have set the font face and the ink. Only the width shrinks the text; the
    // callers pick `size` as a share of the height.
    if (text.empty() || w <= 0 || h <= 0) return;
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    if (ext.width > w && ext.width > 0) {
        // Text 80 wide at size 20 in a box of 40 gets size 10. The extents are measured again
        // because the centring below needs those of the new size.
        size *= w / ext.width;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &ext);
    }
    // The bearings lead from cairo's text origin, on the baseline, to the corner of the inked
    // area; subtracting them centres the ink itself and not the origin.
    cairo_move_to(cr, x + (w - ext.width) / 2 - ext.x_bearing, y + (h - ext.height) / 2 - ext.y_bearing);
    cairo_show_text(cr, text.c_str());
}

// The surface's pixels as straight RGBA rows: cairo keeps premultiplied
// colour; the texture holds it straight.
void SurfacePixels(cairo_surface_t* surface, int width, int height, std::vector<std::uint8_t>& rgba) {
    // The surface must be ARGB32 and flushed by the caller, as cairo may otherwise still hold
    // pending drawing.
    rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be longer than width * 4 bytes, so rows are stepped by cairo's stride while the
    // output is packed tightly.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // ARGB32 pixels are 32-bit words in the machine's byte order; reading a whole word and
            // shifting gives alpha, red, green and blue on either order.
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            std::uint8_t* o = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            for (int k = 0; k < 3; ++k) {
                const unsigned v = (p >> (16 - 8 * k)) & 0xFF;
                // Divides by alpha with rounding. Red stored as 64 at alpha 128 becomes (64 * 255
                // + 64) / 128 = 128. A clear pixel is set to 0, which also avoids dividing by
                // zero.
                o[k] = static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
            }
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
}

// Draws the placeholder: the filled shape, its rim, then label and number. `index` is the frame's
// number in the sprite and serves as the text and, without a colour of its own, the hue. The size
// must be set already, and `out` is written only on success.
bool Draw(const FrameArt& art, std::size_t index, cairo_font_face_t* face, AtlasPicture& out,
          std::string& error, bool labelled = true) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, art.width, art.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error =
            "cannot make a " + std::to_string(art.width) + " x " + std::to_string(art.height) + " picture";
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    const Colour c = art.hasColour ? art.colour : HueFor(index);
    ShapePath(cr, art, 0);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_fill(cr);
    // A darker rim shows the frame's extent (a frame numbered in its corner
    // goes without: its boxes' edges are the layout's).
    if (art.corner <= 2) {
        // A stroke lies half on each side of its path, so insetting by half the rim keeps it
        // inside the frame. A 64 x 64 frame gets a rim of 2 drawn 1 pixel in.
        const double rim = std::max(1.0, std::min(art.width, art.height) / 32.0);
        ShapePath(cr, art, rim / 2);
        cairo_set_line_width(cr, rim);
        // The rim is opaque even when the fill is translucent or clear, so such a frame still
        // shows its outline.
        cairo_set_source_rgba(cr, c.r * 0.5, c.g * 0.5, c.b * 0.5, 1.0);
        cairo_stroke(cr);
    }

    // Black text on light colours and white on dark ones. The green of frame 1, about (0.38, 0.85,
    // 0.52), has a luma near 0.67 and gets black.
    const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    const double ink = luma > 0.55 ? 0.0 : 1.0;
    // Without a label the text is still laid out but drawn with alpha 0, which changes no pixel.
    cairo_set_source_rgba(cr, ink, ink, ink, labelled ? 1.0 : 0.0);
    cairo_set_font_face(cr, face);
    const double w = art.width, h = art.height;
    const double pad = std::max(2.0, std::min(w, h) / 10.0);
    const std::string number = "#" + std::to_string(index);
    if (art.corner > 2) {
        // The square is cut to the frame's size, so the number stays inside when the frame is
        // smaller than its corner.
        const double side = std::min({static_cast<double>(art.corner), w, h});
        CentredText(cr, number, 1, 1, side - 2, side - 2, side * 0.6);
    } else if (art.label.empty() || h < 24) {
        CentredText(cr, art.label.empty() ? number : art.label, pad, pad, w - 2 * pad, h - 2 * pad, h * 0.5);
    } else {
        // The label takes the upper 60 percent of the padded height and the number the rest. In a
        // 100 x 100 frame the padding is 10, leaving boxes 48 and 32 high with text of at most 30
        // and 20.
        CentredText(cr, art.label, pad, pad, w - 2 * pad, (h - 2 * pad) * 0.6, h * 0.3);
        CentredText(cr, number, pad, pad + (h - 2 * pad) * 0.6, w - 2 * pad, (h - 2 * pad) * 0.4, h * 0.2);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    out.width = static_cast<std::uint32_t>(art.width);
    out.height = static_cast<std::uint32_t>(art.height);
    SurfacePixels(surface, art.width, art.height, out.rgba);
    cairo_surface_destroy(surface);
    return true;
}

// A frame of the play set: its entry of the art table (plate, symbol,
// picture) in the frame's box; or, with no entry, a clear frame.
bool DrawFromArt(const PlayArt& art, const ArtPicture* picture, const FrameArt& frame, std::size_t index,
                 AtlasPicture& out, std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
    cairo_t* cr = cairo_create(surface);
    const Colour c = frame.hasColour ? frame.colour : HueFor(index);
    // A null picture skips the painting and counts as success: cairo creates image surfaces fully
    // transparent, so the frame comes out clear. When PaintFrame fails, `error` is its message and
    // `out` stays as it was.
    const bool painted = picture == nullptr || art.PaintFrame(cr, *picture, frame.width, frame.height,
                                                              frame.shape, {c.r, c.g, c.b, c.a}, error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (painted) {
        out.width = static_cast<std::uint32_t>(frame.width);
        out.height = static_cast<std::uint32_t>(frame.height);
        SurfacePixels(surface, frame.width, frame.height, out.rgba);
    }
    cairo_surface_destroy(surface);
    return painted;
}

// An absolute path is kept, a relative one is looked for beside the description first and in the
// system's font folder second. The last result is not checked for existence; OpenFace reports a
// file it cannot open.
std::string ResolveFace(const std::string& path, const std::string& folder) {
    if (path.empty() || path[0] == '/') return path;
    const std::filesystem::path local = std::filesystem::path(folder) / path;
    // The overload with an error code reports trouble as "does not exist" instead of throwing.
    std::error_code failed;
    if (std::filesystem::exists(local, failed)) return local.string();
    return std::string(kSystemFontFolder) + "/" + path;
}

// The label face: a FreeType face handed to cairo, which frees it with its font face.
cairo_font_face_t* OpenFace(const std::string& path, std::string& error) {
    // Started on the first call and kept for the rest of the process, because faces made from it
    // may live on in cairo's caches. The caller owns the returned font face and must release it
    // with cairo_font_face_destroy.
    static FT_Library library = nullptr;
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        error = "FreeType does not start";
        return nullptr;
    }
    FT_Face ftFace = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &ftFace) != 0) {
        error = "face: cannot open " + path;
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    // cairo identifies user data by the key's address, so the key must be static; its content does
    // not matter.
    static const cairo_user_data_key_t key{};
    // cairo does not own the FreeType face it is given, and it may use it after the caller's
    // release. Tying FT_Done_Face to the font face's destruction frees it at the right moment.
    if (cairo_font_face_set_user_data(face, &key, ftFace, [](void* f) {
            FT_Done_Face(static_cast<FT_Face>(f));
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        // The destructor was not attached, so the FreeType face is freed by hand, after the font
        // face that refers to it.
        FT_Done_Face(ftFace);
        error = "face: cairo cannot take " + path;
        return nullptr;
    }
    return face;
}

// A run of `count` frames from `first` on, which the entry itself added; or, with a count of -1, a
// single showing of the existing frame `first`.
struct Anim {
    std::size_t first;
    int count;
    int time;
};

// The description's frames, counted entries expanded, and its animations.
bool ReadFrames(const Json::Value& spec, std::vector<FrameArt>& frames, std::vector<Anim>& anims,
                std::string& error) {
    // The order of the tables sets the numbering: all of "frames" come first, then the frames that
    // animations bring. With 3 plain frames, a first animation of count 4 owns frames 3 to 6.
    for (const char* table : {"frames", "animations"}) {
        const Json::Value& list = spec[table];
        if (!list.isNull() && !list.isArray()) return Fail(error, table, "expected an array");
        const bool animation = std::string(table) == "animations";
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const std::string path = std::string(table) + "[" + std::to_string(i) + "]";
            FrameArt art;
            int count = 0;
            int time = 1;
            // An entry with "frame" adds no picture, only `repeat` one-frame animations, each with
            // its own number.
            if (animation && list[i].isObject() && list[i].isMember("frame")) {
                int frame = 0;
                int repeat = 1;
                if (!ReadShownFrame(list[i], path, frame, repeat, time, error)) return false;
                for (int k = 0; k < repeat; ++k) anims.push_back({static_cast<std::size_t>(frame), -1, time});
                continue;
            }
            if (!ReadArt(list[i], path, art, count, error, animation, time)) return false;
            std::set<int> marked;
            if (!ReadMarked(list[i], path, count, marked, error)) return false;
            // This must precede the pushes below: the list's present size is the index that the
            // entry's first frame will get.
            if (animation) anims.push_back({frames.size(), count, time});
            if (count == 0) {
                frames.push_back(art);
                continue;
            }
            const std::string label = art.label;
            for (int k = 0; k < count; ++k) {
                FrameArt frame = art;
                // The label "walk" with count 2 gives "walk 0" and "walk 1"; without a label the
                // frames are called "0" and "1".
                frame.label = (label.empty() ? std::string() : label + " ") + std::to_string(k);
                if (marked.count(k) == 0) {
                    frame.rects.clear();
                    frame.markers.clear();
                }
                frames.push_back(std::move(frame));
            }
        }
    }
    if (frames.empty()) return Fail(error, "frames", "a sprite needs at least one frame");
    if (frames.size() > kMaxFrames) {
        return Fail(error, "",
                    std::to_string(frames.size()) + " frames; at most " + std::to_string(kMaxFrames));
    }
    // Checked after both tables are read, since a shown frame may be one that an animation entry
    // adds later. The index of a shown frame is already below 256 through ReadShownFrame.
    for (std::size_t i = 0; i < anims.size(); ++i) {
        const Anim& a = anims[i];
        if (a.count < 0 && a.first >= frames.size()) {
            return Fail(error, "animations",
                        "shows frame " + std::to_string(a.first) + " of " + std::to_string(frames.size()));
        }
        // Start 250 with count 6 ends at frame 255 and passes; count 7 is refused, as 256 does not
        // fit the byte. Plain frames may lie beyond that limit.
        if (a.count > 0 && a.first + static_cast<std::size_t>(a.count) > kMaxAnimatedFrames) {
            return Fail(error, "animations[" + std::to_string(i) + "]",
                        "an animation's frames must lie below frame " + std::to_string(kMaxAnimatedFrames));
        }
    }

    return true;
}

// Each frame's picture, as the set draws it: from the play set's table
// (sizes it gives replace the frame's), left clear (an unused frame of the
// play set), from the description's picture file, or the labelled
// placeholder.
bool DrawFramePictures(const Json::Value& spec, const std::string& folder, const PlayArt* playArt,
                       const std::string& name, std::vector<FrameArt>& frames,
                       std::vector<AtlasPicture>& pictures, std::string& error, ArtUse use = ArtUse::kPlay) {
    // From here on each way out must release the face. Frame sizes may be changed below, so
    // origins must be worked out from `frames` only after this function has returned.
    cairo_font_face_t* face = OpenFace(ResolveFace(spec.get("face", kDefaultFace).asString(), folder), error);
    if (face == nullptr) return false;
    std::map<std::size_t, ArtPicture> played =
        playArt != nullptr ? playArt->SpriteFrames(name) : std::map<std::size_t, ArtPicture>{};
    // A sprite that borrows its art may have fewer frames than the table's entry; the surplus is
    // dropped. For other sprites an entry past the last frame is an error. The map is sorted by
    // index, so looking at its last key is enough.
    if (playArt != nullptr && playArt->Borrows(name))
        played.erase(played.lower_bound(frames.size()), played.end());
    if (!played.empty() && played.rbegin()->first >= frames.size()) {
        cairo_font_face_destroy(face);
        return Fail(error, "",
                    "the art table names frame " + std::to_string(played.rbegin()->first) + " of " +
                        std::to_string(frames.size()));
    }
    pictures.assign(frames.size(), AtlasPicture());
    bool drawn = true;
    // The loop ends at the first failure and leaves the later pictures empty, so `pictures` is of
    // use only when the function returns true.
    for (std::size_t i = 0; i < frames.size() && drawn; ++i) {
        const auto picture = played.find(i);
        // The cases are tried in order, and a picture file in the description takes precedence
        // over the art table and the placeholder. This first case keeps the description's size
        // even if the table gives another.
        if (frames[i].image.empty() && use == ArtUse::kUnlabelled) {
            // The test set's placeholder, without its label where the play set draws the frame.
            drawn =
                Draw(frames[i], i, face, pictures[i], error, picture == played.end() && !frames[i].unused);
            continue;
        }
        if (frames[i].image.empty() && picture != played.end()) {
            // A first size of 0 means the table gives none, and the frame's box from the
            // description stands.
            if (picture->second.size[0] != 0) {
                frames[i].width = picture->second.size[0];
                frames[i].height = picture->second.size[1];
            }
            drawn = DrawFromArt(*playArt, &picture->second, frames[i], i, pictures[i], error);
            continue;
        }
        if (frames[i].image.empty() && playArt != nullptr && frames[i].unused) {
            drawn = DrawFromArt(*playArt, nullptr, frames[i], i, pictures[i], error);
            continue;
        }
        if (frames[i].image.empty()) {
            drawn = Draw(frames[i], i, face, pictures[i], error);
            continue;
        }
        // A picture file: its own size, which the description may repeat.
        kesto::video::PvrImage image;
        drawn = LoadImageFile((std::filesystem::path(folder) / frames[i].image).string(), image, error);
        // A described size of 0 was not given and is not compared. The check catches a picture
        // file that changed while its description did not.
        if (drawn &&
            ((frames[i].width != 0 && static_cast<std::uint32_t>(frames[i].width) != image.width) ||
             (frames[i].height != 0 && static_cast<std::uint32_t>(frames[i].height) != image.height))) {
            error = frames[i].image + " is " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + ", not the size the description gives";
            drawn = false;
        }
        if (drawn && (image.width > static_cast<std::uint32_t>(kMaxSide) ||
                      image.height > static_cast<std::uint32_t>(kMaxSide))) {
            error = frames[i].image + " is larger than " + std::to_string(kMaxSide) + " on a side";
            drawn = false;
        }
        // The real size goes back into the frame because DrawSprite computes the offset of a
        // centred or bottom origin from it.
        frames[i].width = static_cast<int>(image.width);
        frames[i].height = static_cast<int>(image.height);
        pictures[i].width = image.width;
        pictures[i].height = image.height;
        pictures[i].rgba = std::move(image.rgba);
    }
    cairo_font_face_destroy(face);
    return drawn;
}

}  // namespace

// Both outputs are cleared first, so a failed call does not leave the previous contents. The steps
// depend on each other: the pictures settle the frame sizes, PackAtlas settles where each picture
// lies, and only then can modules and offsets be written. `playArt` may be null, which gives
// placeholders and picture files only.
bool DrawSprite(const Json::Value& spec, const std::string& folder, SpriteFile& sprite,
                std::vector<std::uint8_t>& texture, std::string& error, const PlayArt* playArt,
                const std::string& name, ArtUse use) {
    sprite = SpriteFile();
    texture.clear();
    if (!CheckMembers(spec, "", {"format", "frames", "animations", "face"}, error)) return false;
    std::string formatName = "rgba8888";
    if (!spec["format"].isNull()) {
        if (!spec["format"].isString()) return Fail(error, "format", "expected a texture format name");
        formatName = spec["format"].asString();
    }
    // The format is looked up before any drawing, so a misspelt name fails at once.
    const kesto::video::PvrFormat* format = kesto::video::FindPvrFormatByName(formatName);
    if (format == nullptr) return Fail(error, "format", "unknown texture format \"" + formatName + "\"");
    if (!spec["face"].isNull() && !spec["face"].isString())
        return Fail(error, "face", "expected a font file name");

    std::vector<FrameArt> frames;
    std::vector<Anim> anims;
    if (!ReadFrames(spec, frames, anims, error)) return false;

    std::vector<AtlasPicture> pictures;
    if (!DrawFramePictures(spec, folder, playArt, name, frames, pictures, error, use)) return false;

    kesto::video::PvrImage atlas;
    if (!PackAtlas(pictures, atlas, error) ||
        !kesto::video::BuildPvr({atlas}, *format, false, false, texture, &error)) {
        return false;
    }
    // Module i is the picture of frame i, at the place in the atlas that PackAtlas chose; the
    // frame modules below rely on the two numbers being equal.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SpriteFile::Module m;
        m.x = static_cast<std::uint16_t>(pictures[i].x);
        m.y = static_cast<std::uint16_t>(pictures[i].y);
        m.width = static_cast<std::uint16_t>(pictures[i].width);
        m.height = static_cast<std::uint16_t>(pictures[i].height);
        sprite.modules.push_back(m);
    }
    // One marker module after the pictures, placed by each frame that has markers.
    bool anyMarker = false, anyRect = false;
    for (const FrameArt& f : frames) {
        anyMarker = anyMarker || !f.markers.empty();
        anyRect = anyRect || !f.rects.empty();
    }
    // The marker module comes right after the pictures, so its index equals the number of frames:
    // with 12 frames they are modules 0 to 11 and it is 12. It is shared by the markers of all
    // frames.
    const auto markerModule = static_cast<std::uint16_t>(frames.size());
    if (anyMarker) {
        SpriteFile::Module marker;
        marker.type = 0xFD;
        sprite.modules.push_back(marker);
    }
    if (anyRect) sprite.flags |= 0x8000u;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SpriteFile::Frame frame;
        // Taken before the pushes below. A frame's modules must stay consecutive, its picture
        // first and its markers after it.
        frame.firstModule = static_cast<std::uint16_t>(sprite.frameModules.size());
        SpriteFile::FModule fm;
        fm.module = static_cast<std::uint16_t>(i);
        const FrameArt& f = frames[i];
        const bool middle = f.centred || f.bottom;
        // A 32 x 48 frame gets (-16, -24) when centred, (-16, -48) with a bottom origin and (-10,
        // -4) when placed at [10, 4]. Integer division rounds towards zero, so a width of 5 gives
        // -2.
        fm.x = static_cast<std::int16_t>(f.placed ? -f.originX : middle ? -f.width / 2 : 0);
        fm.y = static_cast<std::int16_t>(f.placed    ? -f.originY
                                         : f.bottom  ? -f.height
                                         : f.centred ? -f.height / 2
                                                     : 0);
        sprite.frameModules.push_back(fm);
        for (const auto& at : frames[i].markers) {
            SpriteFile::FModule mark;
            mark.module = markerModule;
            mark.x = static_cast<std::int16_t>(at[0]);
            mark.y = static_cast<std::int16_t>(at[1]);
            sprite.frameModules.push_back(mark);
        }
        // ReadMarks allows at most 254 markers, so the sum still fits one byte.
        frame.moduleCount = static_cast<std::uint8_t>(1 + frames[i].markers.size());
        frame.rectCount = static_cast<std::uint8_t>(frames[i].rects.size());
        // A frame gets only a count here and no start index, so the rectangles must be appended in
        // frame order.
        sprite.rects.insert(sprite.rects.end(), frames[i].rects.begin(), frames[i].rects.end());
        sprite.frames.push_back(frame);
    }
    for (const Anim& a : anims) {
        SpriteFile::Animation anim;
        // A shown frame has a count of -1 and becomes an animation of one step; the offset below
        // is then 0, which leaves the frame named by the description.
        const int count = std::max(a.count, 1);
        anim.frameCount = static_cast<std::uint8_t>(count);
        anim.firstFrame = static_cast<std::uint16_t>(sprite.aframes.size());
        sprite.animations.push_back(anim);
        for (int k = 0; k < count; ++k) {
            SpriteFile::AFrame af;
            // The cast is lossless because ReadFrames and ReadShownFrame keep animated frames
            // below 256. The steps of an entry share one time.
            af.frame = static_cast<std::uint8_t>(a.first + static_cast<std::size_t>(a.count < 0 ? 0 : k));
            af.time = static_cast<std::uint8_t>(a.time);
            sprite.aframes.push_back(af);
        }
    }
    // Check returns null for a consistent sprite and otherwise a text that says what is wrong.
    if (const char* why = sprite.Check()) return Fail(error, "", why);
    return true;
}

// Draws the frames side by side for viewing, in rows from left to right. The cells are placed
// first, which gives the sheet's size, then the background is filled and the pictures are blended
// in. Width, height and pixels are for use only after a return of true.
bool DrawSpriteSheet(const Json::Value& spec, const std::string& folder, const PlayArt* art,
                     const std::string& name, int& width, int& height, std::vector<std::uint8_t>& rgba,
                     std::string& error) {
    std::vector<FrameArt> frames;
    std::vector<Anim> anims;
    std::vector<AtlasPicture> pictures;
    if (!CheckMembers(spec, "", {"format", "frames", "animations", "face"}, error) ||
        !ReadFrames(spec, frames, anims, error) ||
        !DrawFramePictures(spec, folder, art, name, frames, pictures, error)) {
        return false;
    }
    // Rows of cells at most 1024 wide, each cell its frame plus a margin.
    constexpr int kMargin = 6, kRowWidth = 1024;
    std::vector<std::array<int, 2>> at(pictures.size());
    int x = 0, y = 0, row = 0;
    width = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int w = static_cast<int>(pictures[i].width) + 2 * kMargin,
                  h = static_cast<int>(pictures[i].height) + 2 * kMargin;
        // Frames 500 wide make cells of 512: two fill a row of exactly 1024 and the third wraps.
        // The test of x lets a cell wider than the row stand alone instead of leaving an empty row
        // before it.
        if (x > 0 && x + w > kRowWidth) {
            x = 0;
            y += row;
            row = 0;
        }
        at[i] = {x + kMargin, y + kMargin};
        x += w;
        row = std::max(row, h);
        width = std::max(width, x);
    }
    // The last row has not been added to y yet, so its height is added here.
    height = y + row;
    // Tested before the buffer is allocated.
    if (width > 8192 || height > 16384) return Fail(error, "", "the sheet would be too large");
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    // A light checker shows what is clear.
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            std::uint8_t* o = &rgba[(std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4];
            // Squares of 8 pixels, alternating between two light greys.
            const std::uint8_t v = ((px / 8 + py / 8) % 2) != 0 ? 0xd8 : 0xf0;
            o[0] = o[1] = o[2] = v;
            o[3] = 0xff;
        }
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        for (std::uint32_t py = 0; py < pictures[i].height; ++py) {
            for (std::uint32_t px = 0; px < pictures[i].width; ++px) {
                const std::uint8_t* p = &pictures[i].rgba[(py * pictures[i].width + px) * 4];
                std::uint8_t* o =
                    &rgba[((std::size_t(at[i][1]) + py) * std::size_t(width) + std::size_t(at[i][0]) + px) *
                          4];
                for (int k = 0; k < 3; ++k)
                    o[k] = static_cast<std::uint8_t>((p[k] * p[3] + o[k] * (255 - p[3])) / 255);
            }
        }
    }
    return true;
}

// Returns the frames' pictures one by one in frame order, with the labels as ReadFrames numbered
// them. The pixels are moved out of the local list and not copied.
bool DrawSpritePictures(const Json::Value& spec, const std::string& folder, const PlayArt* art,
                        const std::string& name, std::vector<LabelledPicture>& out, std::string& error) {
    std::vector<FrameArt> frames;
    std::vector<Anim> anims;
    std::vector<AtlasPicture> pictures;
    out.clear();
    if (!CheckMembers(spec, "", {"format", "frames", "animations", "face"}, error) ||
        !ReadFrames(spec, frames, anims, error) ||
        !DrawFramePictures(spec, folder, art, name, frames, pictures, error)) {
        return false;
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        LabelledPicture picture;
        picture.label = frames[i].label;
        picture.width = static_cast<int>(pictures[i].width);
        picture.height = static_cast<int>(pictures[i].height);
        picture.rgba = std::move(pictures[i].rgba);
        out.push_back(std::move(picture));
    }
    return true;
}

// Tells where each frame's picture would come from without drawing anything. The order of the
// tests follows DrawFramePictures, so a change to the precedence there has to be repeated here.
// Each frame falls into exactly one group, so the counts and the list of placeholders add up to
// `frames`.
bool CountSpriteArt(const Json::Value& spec, const PlayArt& art, const std::string& name, SpriteCoverage& out,
                    std::string& error) {
    out = SpriteCoverage();
    std::vector<FrameArt> frames;
    std::vector<Anim> anims;
    if (!CheckMembers(spec, "", {"format", "frames", "animations", "face"}, error) ||
        !ReadFrames(spec, frames, anims, error)) {
        return false;
    }
    std::map<std::size_t, ArtPicture> played = art.SpriteFrames(name);
    // The same trimming and range check as in DrawFramePictures, so both accept the same art
    // tables.
    if (art.Borrows(name)) played.erase(played.lower_bound(frames.size()), played.end());
    if (!played.empty() && played.rbegin()->first >= frames.size()) {
        return Fail(error, "",
                    "the art table names frame " + std::to_string(played.rbegin()->first) + " of " +
                        std::to_string(frames.size()));
    }
    out.frames = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto entry = played.find(i);
        if (!frames[i].image.empty()) {
            // An entry with a path is a picture from a package, whose name is collected once in
            // the set; an entry without a path is counted as drawn.
            ++out.images;
        } else if (entry != played.end() && !entry->second.path.empty()) {
            ++out.pictures;
            out.packages.insert(entry->second.package);
        } else if (entry != played.end()) {
            ++out.drawn;
        } else if (frames[i].unused) {
            ++out.unused;
        } else {
            out.placeholders.push_back(i);
        }
    }
    return true;
}

// Draws a single frame from the art table. It fails when the index is out of range, the table has
// no entry for it or the description uses a picture file there. No font is opened, as this path
// writes no label. The outputs are set only on success.
bool DrawPlayFrame(const Json::Value& spec, const PlayArt& art, const std::string& name, std::size_t index,
                   int& width, int& height, std::vector<std::uint8_t>& rgba, std::string& error) {
    std::vector<FrameArt> frames;
    std::vector<Anim> anims;
    if (!CheckMembers(spec, "", {"format", "frames", "animations", "face"}, error) ||
        !ReadFrames(spec, frames, anims, error)) {
        return false;
    }
    const std::map<std::size_t, ArtPicture> played = art.SpriteFrames(name);
    const auto entry = played.find(index);
    if (index >= frames.size() || entry == played.end() || !frames[index].image.empty())
        return Fail(error, "", "the art table draws no frame " + std::to_string(index) + " of " + name);
    // Works on a copy, whose size may be replaced by the table's.
    FrameArt frame = frames[index];
    if (entry->second.size[0] != 0) {
        frame.width = entry->second.size[0];
        frame.height = entry->second.size[1];
    }
    AtlasPicture picture;
    if (!DrawFromArt(art, &entry->second, frame, index, picture, error)) return false;
    width = frame.width;
    height = frame.height;
    rgba = std::move(picture.rgba);
    return true;
}

namespace {

// How far (x, y) lies inside the diamond p: 0 on its edges, 1 at its middle.
double Inside(double x, double y, const std::array<float, 8>& p) {
    // The eight numbers are the corners as x, y pairs: top, right, bottom, left. The middle's x
    // comes from the top corner and its y from the left one; a and b are half the width and
    // height. In a diamond 100 wide, a point 25 beside the middle gives 1 - 25 / 50 = 0.5; points
    // outside give negative values.
    const double cx = p[0], cy = p[7], a = (p[2] - p[6]) / 2, b = (p[5] - p[1]) / 2;
    return 1 - std::fabs(x - cx) / a - std::fabs(y - cy) / b;
}

double Smooth(double edge0, double edge1, double v) {
    // Goes from 0 at edge0 to 1 at edge1, level at both ends, so a fade shows no visible start or
    // stop. Midway it gives 0.5. The edges must differ.
    const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A number of its own for tile `tile` and `k`, from 0 to 1.
double Scatter(int tile, int k) {
    // The fraction of a large sine value: scattered, yet dependent only on the arguments. The same
    // tile therefore looks the same in each build, and no state is kept.
    const double v = std::sin(12.9898 * (tile + 1) + 78.233 * (k + 1)) * 43758.5453;
    return v - std::floor(v);
}

// How much of ground texture `layer` shows at (x, y) of tile `tile`: the
// tile's own patches (waves of its own phases), none near its edges.
double GroundPatch(int tile, int layer, double x, double y, const std::array<float, 8>& p) {
    // The share fades to nothing towards the edge, where only the mirrored base texture is left;
    // that is what lets neighbouring cells meet. Layer 0 has no patches and only this fade.
    const double inside = Smooth(0.03, 0.16, Inside(x, y, p));
    if (layer == 0 || inside <= 0) return inside;
    // Position within the diamond's bounding box, 0 to 1 in each direction, so the waves do not
    // depend on the cell's size in texels.
    const double u = (x - p[6]) / (p[2] - p[6]), v = (y - p[1]) / (p[5] - p[1]);
    double wave = 0;
    for (int k = 0; k < 4; ++k) {
        // Each of the four waves runs 1 to 4 times across the cell, with frequencies and phases
        // taken from the tile and the layer.
        const double fu = 1 + 3 * Scatter(tile + 31 * layer, k),
                     fv = 1 + 3 * Scatter(tile + 17 * layer, k + 8);
        wave += std::sin(2 * M_PI * (fu * u + Scatter(tile * layer, k + 4))) *
                std::sin(2 * M_PI * (fv * v + Scatter(tile + layer, k + 12)));
    }
    // The last term favours or holds back the whole layer by up to 0.15 on this tile. With a wave
    // sum of 1 and a neutral term the value is 0.6, which Smooth turns into a share of about 0.93.
    return inside * Smooth(0.1, 0.7, wave * 0.6 + 0.3 * (Scatter(tile, layer) - 0.5));
}

// Paints one cell in two stages: first texture 0, mirrored, over the whole area as a base that
// meets its neighbours, then the textures in turn through a mask of GroundPatch shares. `ground`
// must not be empty.
bool PaintGroundTextures(cairo_t* cr, const PlayArt& art, const std::vector<ArtPicture>& ground,
                         const std::array<float, 8>& p, int tile, std::string& error) {
    // The diamond and two texels past it: the game's filtering reads there.
    cairo_save(cr);
    cairo_move_to(cr, p[0], p[1] - 2);
    cairo_line_to(cr, p[2] + 4, p[3]);
    cairo_line_to(cr, p[4], p[5] + 2);
    cairo_line_to(cr, p[6] - 4, p[7]);
    cairo_close_path(cr);
    cairo_clip(cr);
    // One picture's period across is a quarter of the cell, down a quarter
    // of its height: mirrored in fours, cells side by side and a row below,
    // half a cell over, meet seamlessly, laid either way round.
    const double periodX = (p[2] - p[6]) / 4, periodY = (p[5] - p[1]) / 4;
    bool drawn = art.PaintTexture(cr, ground[0], p[0], p[1], periodX, periodY, true, error);
    // The mask's corner lies on a whole pixel and takes in the clip's margin of 4 texels at the
    // sides and 2 above and below; the extra size covers the rounding.
    const int x0 = static_cast<int>(std::floor(p[6])) - 4, y0 = static_cast<int>(std::floor(p[1])) - 2;
    const int w = static_cast<int>(std::ceil(p[2] - p[6])) + 9,
              h = static_cast<int>(std::ceil(p[5] - p[1])) + 5;
    for (std::size_t layer = 0; layer < ground.size() && drawn; ++layer) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        // cairo wants a flush before its pixels are touched directly and cairo_surface_mark_dirty
        // afterwards; without them it may use stale contents.
        cairo_surface_flush(mask);
        unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                // Half a pixel is added so that the share is taken at the pixel's middle.
                const double share =
                    GroundPatch(tile, static_cast<int>(layer), x0 + i + 0.5, y0 + j + 0.5, p);
                data[j * stride + i] = static_cast<unsigned char>(std::lround(share * 255));
            }
        }
        cairo_surface_mark_dirty(mask);
        // The texture goes into a group of its own, which then becomes the source painted through
        // the mask. The group is popped even if PaintTexture fails, since pushes and pops must
        // balance before the cairo_restore below.
        cairo_push_group(cr);
        // Inside the cell, unmirrored, from a corner of the tile's own.
        const double ox = Scatter(tile, 40 + static_cast<int>(layer)) * periodX,
                     oy = Scatter(tile, 50 + static_cast<int>(layer)) * periodY;
        drawn = art.PaintTexture(cr, ground[layer], p[0] + ox, p[1] + oy, periodX, periodY, false, error);
        cairo_pop_group_to_source(cr);
        cairo_mask_surface(cr, mask, x0, y0);
        cairo_surface_destroy(mask);
    }
    cairo_restore(cr);
    return drawn;
}

}  // namespace

// Fills one square texture with the ground cells of a kind, in one of three ways: blended
// textures, a grid of single pictures, or a coloured placeholder with label and number. The art
// table's ground for `name` decides; without a table or an entry the placeholder is used.
// `texture` is cleared first and filled only at the very end.
bool DrawTerrainAtlas(const Json::Value& spec, const std::string& folder, std::vector<std::uint8_t>& texture,
                      std::string& error, const PlayArt* art, const std::string& name) {
    texture.clear();
    if (!CheckMembers(spec, "", {"label", "colour", "format", "face"}, error)) return false;
    if (!spec["label"].isNull() && !spec["label"].isString()) return Fail(error, "label", "expected a text");
    Colour colour = HueFor(0);
    if (!spec["colour"].isNull() && !ParseColour(spec["colour"], colour))
        return Fail(error, "colour", "expected #rrggbb or #rrggbbaa");
    const Json::Value& formatValue = spec.get("format", "rgba8888");
    const std::string formatName = formatValue.isString() ? formatValue.asString() : "";
    const kesto::video::PvrFormat* format = kesto::video::FindPvrFormatByName(formatName);
    if (format == nullptr) return Fail(error, "format", "unknown texture format \"" + formatName + "\"");
    if (!spec["face"].isNull() && !spec["face"].isString())
        return Fail(error, "face", "expected a font file name");
    cairo_font_face_t* face = OpenFace(ResolveFace(spec.get("face", kDefaultFace).asString(), folder), error);
    if (face == nullptr) return false;

    const int side = game::kTerrainAtlasSide;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, face);
    const std::string label = spec["label"].asString();
    const std::vector<ArtPicture> ground = art != nullptr ? art->Ground(name) : std::vector<ArtPicture>{};
    std::array<double, 3> backdrop{};
    // A ground list that is not empty implies that `art` is not null, so the later uses of `art`
    // under that test need no check of their own.
    bool drawn = ground.empty() || art->MeanColour(ground[0], backdrop, error);
    for (int t = 0; t < game::kTerrainTilesPerKind && drawn; ++t) {
        const std::array<float, 8> p = game::TerrainAtlasCorners(t);
        // Filling and stroking both consume cairo's path, so the outline is built anew for each.
        const auto diamond = [&] {
            cairo_move_to(cr, p[0], p[1]);
            for (int k = 1; k < 4; ++k) cairo_line_to(cr, p[2 * k], p[2 * k + 1]);
            cairo_close_path(cr);
        };
        // The first picture decides for the whole list, so textures and single pictures are not
        // mixed within one ground.
        if (!ground.empty() && ground[0].tiled) {
            drawn = PaintGroundTextures(cr, *art, ground, p, t, error);
            continue;
        }
        if (!ground.empty()) {
            // One picture per ground tile of the cell's 5 x 5, over the
            // pictures' mean colour so their antialiased seams do not show.
            // Two texels past the diamond's edge too: the game's filtering
            // reads there, and an unpainted edge would show as a seam.
            cairo_save(cr);
            cairo_move_to(cr, p[0], p[1] - 2);
            cairo_line_to(cr, p[2] + 4, p[3]);
            cairo_line_to(cr, p[4], p[5] + 2);
            cairo_line_to(cr, p[6] - 4, p[7]);
            cairo_close_path(cr);
            cairo_clip(cr);
            cairo_set_source_rgb(cr, backdrop[0], backdrop[1], backdrop[2]);
            cairo_paint(cr);
            const double w = (p[2] - p[6]) / 5.0, h = (p[5] - p[1]) / 5.0;
            // The cell's own tiles are 0 to 4; the ring from -1 to 5 covers the margin beyond the
            // diamond's edge, and the clip cuts off the rest.
            for (int i = -1; i < 6 && drawn; ++i) {
                for (int j = -1; j < 6 && drawn; ++j) {
                    // The top corner of small tile (i, j): a step in i goes half a tile right and
                    // half a tile down, a step in j half left and half down. Paint gets the left
                    // and top of the tile's box, hence x - w / 2.
                    const double x = p[0] + (i - j) * w / 2, y = p[1] + (i + j) * h / 2;
                    const ArtPicture& picture =
                        ground[std::size_t(t * 7 + (i + 1) * 3 + (j + 1) * 5) % ground.size()];
                    drawn = art->Paint(cr, picture, x - w / 2, y, w, h, error);
                }
            }
            cairo_restore(cr);
            continue;
        }
        diamond();
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
        cairo_fill(cr);
        // The edges between the cell's 5 x 5 tiles, from the top-left and top-right edges.
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgba(cr, colour.r * 0.7, colour.g * 0.7, colour.b * 0.7, 1.0);
        for (int k = 1; k < 5; ++k) {
            // The lines lie at 0.2, 0.4, 0.6 and 0.8 of an edge; the eight of them collect in one
            // path and are stroked together.
            const double f = k / 5.0;
            // From the top-left edge towards the bottom-right one, and the other way.
            cairo_move_to(cr, p[0] + (p[6] - p[0]) * f, p[1] + (p[7] - p[1]) * f);
            cairo_line_to(cr, p[2] + (p[4] - p[2]) * f, p[3] + (p[5] - p[3]) * f);
            cairo_move_to(cr, p[0] + (p[2] - p[0]) * f, p[1] + (p[3] - p[1]) * f);
            cairo_line_to(cr, p[6] + (p[4] - p[6]) * f, p[7] + (p[5] - p[7]) * f);
        }
        cairo_stroke(cr);
        diamond();
        cairo_set_line_width(cr, 2.0);
        cairo_set_source_rgba(cr, colour.r * 0.5, colour.g * 0.5, colour.b * 0.5, 1.0);
        cairo_stroke(cr);
        const double luma = 0.299 * colour.r + 0.587 * colour.g + 0.114 * colour.b;
        const double ink = luma > 0.55 ? 0.0 : 1.0;
        cairo_set_source_rgba(cr, ink, ink, ink, 1.0);
        const std::string text = (label.empty() ? std::string() : label + " ") + std::to_string(t);
        // The box is given in texels from the cell's left and top corners and does not scale with
        // the cell, so a change of the atlas layout has to be followed here.
        CentredText(cr, text, p[6] + 50.0, p[1] + 55.0, 209.0, 45.0, 30.0);
    }
    cairo_destroy(cr);
    cairo_font_face_destroy(face);
    cairo_surface_flush(surface);
    // The context and the face are already released at this point on both paths; only the surface
    // is still held, because its pixels are read next.
    if (!drawn) {
        cairo_surface_destroy(surface);
        return false;
    }

    kesto::video::PvrImage atlas;
    atlas.width = static_cast<std::uint32_t>(side);
    atlas.height = static_cast<std::uint32_t>(side);
    SurfacePixels(surface, side, side, atlas.rgba);
    cairo_surface_destroy(surface);
    return kesto::video::BuildPvr({atlas}, *format, false, false, texture, &error);
}

}  // namespace larktool
