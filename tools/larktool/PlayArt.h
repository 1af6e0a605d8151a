#pragma once
// The play set's art table: which picture of an installed art package
// serves which sprite frame or terrain kind ("larktool sprite draw" and
// "larktool tilemap atlas" with --art TABLE). Frames the table leaves out
// keep their placeholder.
//
// {
//   "packages": {"lincity-ng-data": "/usr/share/games/lincity-ng"},
//   "sprites": {
//     "prod_cottage": {"0": {"picture": "lincity-ng-data/images/tiles/x.png"}},
//     "tower_jewel": {"0-3": {"picture": "...", "crop": [0, 0, 128, 96], "align": "centre"}}
//   },
//   "terrain": {"map_tiles_grass": [{"picture": "...", "crop": [1, 99, 96, 48]}]}
// }
// A picture is "<package>/<path inside it>"; frame keys are frame numbers
// (the "#N" of the placeholders) or ranges "A-B". "crop" is x, y, width and
// height in the picture. It is fitted into the frame, aspect kept: "align"
// "bottom" (default: standing on the frame's lower edge) or "centre"; or,
// with "anchor" [x, y] (a point of the crop, such as the middle of an
// isometric picture's ground), scaled by "scale" (default 1) and placed so
// that point lands on the frame's middle. "size" [width, height] gives the
// frame another size around the same origin, for pictures that need more
// room than the placeholder took. A terrain kind's pictures are 2:1
// diamonds laid one per ground tile, picked in turn by place; or, when the
// first is a "tile", textures that cover each atlas cell whole: along the
// cell's edges the first mirrored into a tile of four, so cells laid side by
// side or mirrored meet seamlessly; inside, each tile of the kind its own
// mix: the first at an offset of its own, the others in patches of their
// own, so no two neighbouring cells repeat.
//
// A picture may be a PNG or an SVG file (drawn at the frame's own
// resolution). A PNG may be a sprite sheet: "sheet" [columns, rows, frame]
// takes that frame's cell (counted along the rows) as the crop.
// "playerColour" "#rrggbb" colours the picture where its player-colour mask
// (the file beside it named with "_pc" before ".png", of the same size) is
// lit: the colour shaded by the picture's own lightness there. "tile" lays
// the picture (its crop) over the whole box, repeated edge to edge at
// "scale" (default 1) from the box's top-left corner: a texture at its own
// resolution, never enlarged unless the scale says so. "title" {"text",
// "box", "colour", "outline"} letters a text over everything else, as large
// as fits the box (default the frame), in a serif face with an outline.
// "layers" lists entries (each as a frame's) drawn first, in order, under
// the entry's own: a scene of several pictures. A frame may also be drawn, in full or in part, by larktool
// itself (VectorArt.h), in this order:
// - "plate" {"shape", "colour", "piece", "box", "panel", "panelColour"}:
//   the face of a button, cell, tab or bar, in the frame's own shape and
//   colour unless it names others; "box" [x, y, width, height] puts it in
//   that part of the frame only; "panel" (one box, or a list of them) with
//   "panelColour" adds plates inside, such as a light list area in a window
//   or a backing for a caption the game writes beside a button;
// - "symbol": a name of VectorArt.h, with "colour" and a "turn" of 0, 90,
//   180 or 270 degrees;
// - "picture".
// The symbol and the picture are fitted into the entry's "box" (default the
// frame) less "inset" (a share of its smaller side kept clear on each side;
// 0.14 over a plate, else 0).
//
// A sprite given as a text instead of frames, "hud_ui_2048": "hud_ui",
// takes that sprite's frames (its fitted pictures scale with its own frame
// sizes; entries past its frames are left out); {"like": "hud_ui", "0":
// {...}} takes them too, its own entries replacing theirs.
//
// Frames whose description calls them "unused" or "spare" (numbers the code
// never shows) are left clear in the play set.

#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/larktool/VectorArt.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace larktool {

struct ArtPlate {
    bool present = false;
    std::string shape;  // empty: the frame's own
    bool hasColour = false;
    ArtColour colour;
    std::string piece;                       // empty: the whole plate; left, middle, right
    std::array<int, 4> box = {0, 0, 0, 0};   // width 0: the whole frame
    std::vector<std::array<int, 4>> panels;  // inner plates
    ArtColour panelColour;
};

struct ArtPicture {
    std::string package;                     // empty when no picture is drawn
    std::string path;                        // the picture file, resolved
    std::array<int, 4> crop = {0, 0, 0, 0};  // width 0: the whole picture
    bool bottom = true;
    bool anchored = false;
    std::array<double, 2> anchor = {0, 0};
    double scale = 1;
    std::array<int, 2> size = {0, 0};  // 0: the frame's own
    ArtPlate plate;
    std::string symbol;
    ArtColour symbolColour{0, 0, 0, 0};  // alpha 0: the symbol's own
    int turn = 0;
    std::array<int, 3> sheet = {0, 0, 0};  // columns, rows, frame; columns 0: no sheet
    bool hasPlayerColour = false;
    ArtColour playerColour;
    double light = 1;
    std::string clip;  // empty: the whole box
    bool tiled = false;
    std::string title;
    std::array<int, 4> titleBox = {0, 0, 0, 0};  // width 0: the frame
    ArtColour titleColour{1, 0.93, 0.7, 1};
    ArtColour titleOutline{0.3, 0.15, 0.05, 1};
    std::vector<ArtPicture> layers;         // drawn first, in order
    std::array<int, 4> box = {0, 0, 0, 0};  // where the symbol and picture go; width 0: the frame
    double inset = -1;                      // below 0: the default
};

class PlayArt {
public:
    PlayArt() = default;
    PlayArt(const PlayArt&) = delete;
    PlayArt& operator=(const PlayArt&) = delete;
    ~PlayArt();

    // Reads the table; false with a message naming the member at fault.
    bool Read(const Json::Value& table, std::string& error);
    bool Load(const std::string& path, std::string& error);

    // The pictures of sprite `name` by frame number (empty: all placeholders).
    std::map<std::size_t, ArtPicture> SpriteFrames(const std::string& name) const;
    // The ground pictures of terrain kind `name` (empty: the placeholder).
    std::vector<ArtPicture> Ground(const std::string& name) const;

    // True when sprite `name` takes another sprite's frames; those past its
    // own last frame are then left out.
    bool Borrows(const std::string& name) const { return m_borrowers.count(name) != 0; }
    // The sprites the table names, each with the frames it maps.
    std::vector<std::string> SpriteNames() const;

    // Paints `picture` into the box (x, y, width, height) of `cr`, aspect
    // kept, centred across and standing on the box's lower edge (or
    // centred). Each file is read once. False when it cannot be read.
    bool Paint(cairo_t* cr, const ArtPicture& picture, double x, double y, double width, double height,
               std::string& error) const;
    // Paints a whole frame entry into (0, 0, width, height): its plate, its
    // symbol and its picture, in that order; `shape` and `colour` are the
    // frame's own, for a plate that names neither.
    bool PaintFrame(cairo_t* cr, const ArtPicture& entry, double width, double height,
                    const std::string& shape, const ArtColour& colour, std::string& error) const;
    // Fills the clip of `cr` with the picture (its crop) repeated from (x, y),
    // each repeat (periodX, periodY) large; `mirrored`: with its mirror
    // images, a tile of four that looks the same mirrored either way.
    bool PaintTexture(cairo_t* cr, const ArtPicture& picture, double x, double y, double periodX,
                      double periodY, bool mirrored, std::string& error) const;
    // Opens the picture (read once) and checks that its crop lies inside it.
    bool CheckPicture(const ArtPicture& picture, std::string& error) const;
    // The crop a picture is drawn from: its own, its sheet's cell, or the whole picture.
    bool PictureCrop(const ArtPicture& picture, std::array<int, 4>& crop, std::string& error) const;
    // The mean colour of the picture's opaque pixels (its crop), as 0..1 RGB.
    bool MeanColour(const ArtPicture& picture, std::array<double, 3>& rgb, std::string& error) const;

private:
    cairo_surface_t* Surface(const std::string& path, std::string& error) const;
    // The picture as drawn: its file, or (with a player colour) the file
    // coloured through its mask, made once per colour.
    cairo_surface_t* Coloured(const ArtPicture& picture, std::string& error) const;
    // An SVG document, read once; null (with `error`) when it cannot be read.
    void* Document(const std::string& path, std::string& error) const;

    std::map<std::string, std::map<std::size_t, ArtPicture>> m_sprites;
    std::map<std::string, std::vector<ArtPicture>> m_ground;
    std::set<std::string> m_borrowers;
    mutable std::map<std::string, cairo_surface_t*> m_surfaces;
    mutable std::map<std::string, void*> m_documents;  // RsvgHandle
};

}  // namespace larktool
