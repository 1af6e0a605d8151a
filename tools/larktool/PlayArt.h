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
// diamonds laid one per ground tile, picked in turn by place.

#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace larktool {

struct ArtPicture {
    std::string path;                        // the picture file, resolved
    std::array<int, 4> crop = {0, 0, 0, 0};  // width 0: the whole picture
    bool bottom = true;
    bool anchored = false;
    std::array<double, 2> anchor = {0, 0};
    double scale = 1;
    std::array<int, 2> size = {0, 0};  // 0: the frame's own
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

    // Paints `picture` into the box (x, y, width, height) of `cr`, aspect
    // kept, centred across and standing on the box's lower edge (or
    // centred). Each file is read once. False when it cannot be read.
    bool Paint(cairo_t* cr, const ArtPicture& picture, double x, double y, double width, double height,
               std::string& error) const;
    // The mean colour of the picture's opaque pixels (its crop), as 0..1 RGB.
    bool MeanColour(const ArtPicture& picture, std::array<double, 3>& rgb, std::string& error) const;

private:
    cairo_surface_t* Surface(const std::string& path, std::string& error) const;

    std::map<std::string, std::map<std::size_t, ArtPicture>> m_sprites;
    std::map<std::string, std::vector<ArtPicture>> m_ground;
    mutable std::map<std::string, cairo_surface_t*> m_surfaces;
};

}  // namespace larktool
