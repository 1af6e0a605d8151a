#pragma once
// GUIMgr: every window layout, read once at start-up from "level<N>.layers"
// in the folder or packed library given, kept for the whole run. Layout index
// = file number - 1. Also holds the canvas layouts draw on and the session
// whose fonts draw their text boxes.

#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

namespace kesto {
namespace video {
class Painter;
}
}  // namespace kesto

namespace game {

class GUILayout;
class ILayoutCanvas;

// A text a layout drew, in screen pixels (x, y, width, height): the text
// box element's rectangle and the rectangle its lines were laid out in (the
// advance of the widest line by the lines' height, as placed by the box's
// alignment). `layout` is the manager's index of the layout, -1 for one it
// does not hold.
struct DrawnText {
    std::string text;
    int layout = -1;
    int element = 0;
    float box[4] = {};
    float ink[4] = {};
    float size = 0.0f;     // the font's line height in pixels
    bool clipped = false;  // drawn inside `clip` only
    float clip[4] = {};
};
// A picture a layout drew, in screen pixels (x, y, width, height): a sprite
// element's frame where it was painted (`slot` and `frame` its sprite's), or
// a picture a window fitted into a box element ("fitted", slot and frame
// -1). Panels, frames and colour boxes are not pictures.
struct DrawnPicture {
    std::string kind;  // "sprite", "fitted", or "sparkle" (CTutorialParticle, layout -1)
    int layout = -1;
    int element = 0;
    int slot = -1;
    int frame = -1;
    float rect[4] = {};
    bool clipped = false;
    float clip[4] = {};
};
// The texts as a JSON array of objects (text, layout, element, box, ink,
// size, and clip where one was on).
std::string DrawnTextsJson(const std::vector<DrawnText>& texts);
// The same array with the pictures after the texts (picture, layout,
// element, slot, frame, rect, and clip where one was on).
std::string DrawnTextsJson(const std::vector<DrawnText>& texts, const std::vector<DrawnPicture>& pictures);
class SpriteLayoutCanvas;
struct Session;

class GUIMgr : public Singleton<GUIMgr> {
public:
    GUIMgr();
    ~GUIMgr() override;

    // Clears every layout, then loads files 1 to N, N being the number of
    // files in `path` (a folder, else a packed library). A file that is
    // missing, empty or malformed gives an empty layout at its index. Returns
    // the number of layouts.
    int LoadLayouts(const std::string& path);
    // Appends a layout (owned); its index is returned.
    int AddLayout(std::unique_ptr<GUILayout> layout);
    void Clear();

    // Null for an index outside the layouts.
    GUILayout* GetLayout(int index) const;
    int GetLayoutCount() const { return static_cast<int>(m_layouts.size()); }
    // The index of `layout`; -1 for one the manager does not hold.
    int FindLayoutIndex(const GUILayout* layout) const;

    // The canvas layouts draw on: the engine's sprite painter with `painter`
    // for colour boxes (none until the game sets it), unless a test set one.
    ILayoutCanvas& GetCanvas();
    void SetPainter(kesto::video::Painter* painter);
    // `canvas` (not owned) draws from now on; null restores the engine canvas.
    void SetCanvas(ILayoutCanvas* canvas) { m_canvas = canvas; }
    // The session the game gave (it outlives the manager), else the null
    // session: the layouts draw their texts with its fonts.
    Session& GetSession() const { return *m_session; }
    void UseSession(Session& session) { m_session = &session; }

    // The texts and pictures the layouts drew since BeginTextFrame, kept
    // while recording is on (off at start: nothing is measured twice in a
    // plain run).
    void SetRecordingTexts(bool on) { m_recordingTexts = on; }
    bool IsRecordingTexts() const { return m_recordingTexts; }
    void BeginTextFrame() {
        m_drawnTexts.clear();
        m_drawnPictures.clear();
    }
    void AddDrawnText(DrawnText text) { m_drawnTexts.push_back(std::move(text)); }
    const std::vector<DrawnText>& GetDrawnTexts() const { return m_drawnTexts; }
    // A picture drawn again at the same place in one frame is kept once.
    void AddDrawnPicture(DrawnPicture picture);
    const std::vector<DrawnPicture>& GetDrawnPictures() const { return m_drawnPictures; }

private:
    std::vector<std::unique_ptr<GUILayout>> m_layouts;
    std::unique_ptr<SpriteLayoutCanvas> m_engineCanvas;
    ILayoutCanvas* m_canvas = nullptr;
    Session* m_session;
    bool m_recordingTexts = false;
    std::vector<DrawnText> m_drawnTexts;
    std::vector<DrawnPicture> m_drawnPictures;
};

}  // namespace game
