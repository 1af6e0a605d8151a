/*
 * Loads numbered layout files into a list that owns them, and writes records of what was drawn as
 * JSON. LoadLayouts empties the list, opens a folder or a packed library through one stream
 * interface, reads the numbers in turn and rebuilds touch zones only after the last. Drawn texts
 * and pictures gather until BeginTextFrame empties both lists.
 */
#include "game/gui/GUIMgr.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "game/contracts/Session.h"
#include "game/core/framework/JsonQuote.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/format/LayoutFile.h"
#include "master_libs/Kesto/stream/DirStreamFactory.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LibStreamFactory.h"

namespace game {

// Starting on the null session keeps m_session non-null, so GetSession can dereference it
// unchecked.
GUIMgr::GUIMgr() : m_engineCanvas(std::make_unique<SpriteLayoutCanvas>(nullptr)), m_session(&NullSession()) {}

// Defined here because the header only forward-declares GUILayout and SpriteLayoutCanvas, and
// unique_ptr needs the full types to delete them.
GUIMgr::~GUIMgr() = default;

int GUIMgr::LoadLayouts(const std::string& path) {
    Clear();
    std::error_code error;
    std::unique_ptr<kesto::stream::IStreamFactory> factory;
    // The error_code overload does not throw: a path that cannot be examined counts as no folder
    // and goes to the library factory.
    if (std::filesystem::is_directory(path, error)) {
        factory = std::make_unique<kesto::stream::DirStreamFactory>(kesto::ci_string(path.c_str()),
                                                                    kesto::ci_string("*"));
    } else {
        factory = std::make_unique<kesto::stream::LibStreamFactory>(path, kesto::ci_string("*"));
    }
    // The count sets how many numbers are tried, not which exist: with only files 1 and 3, numbers
    // 1 and 2 are tried and 3 is not reached.
    const int count = static_cast<int>(factory->GetFileCount());
    for (int number = 1; number <= count; ++number) {
        auto layout = std::make_unique<GUILayout>();
        const kesto::String name(LayoutFileName(number));
        kesto::stream::IStream* stream = factory->HasFile(name) ? factory->Open(name) : nullptr;
        if (stream != nullptr) {
            if (stream->Size() != 0) layout->Load(*stream);
            factory->Close(stream);
        }
        // Pushed even when nothing was read, so that a gap does not shift later layouts off index
        // = number - 1.
        m_layouts.push_back(std::move(layout));
    }
    // A layout may nest one from a later file: zones are gathered once all are there.
    for (auto& layout : m_layouts) layout->RebuildTouchZones();
    return GetLayoutCount();
}

int GUIMgr::AddLayout(std::unique_ptr<GUILayout> layout) {
    m_layouts.push_back(std::move(layout));
    return GetLayoutCount() - 1;
}

// Destroys the layouts, so pointers from GetLayout dangle afterwards; a GUIScrollArea keeps one
// until its next Setup.
void GUIMgr::Clear() {
    m_layouts.clear();
}

GUILayout* GUIMgr::GetLayout(int index) const {
    return index >= 0 && index < GetLayoutCount() ? m_layouts[index].get() : nullptr;
}

namespace {

void AppendRect(std::string& out, const float r[4]) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "[%.1f, %.1f, %.1f, %.1f]", r[0], r[1], r[2], r[3]);
    out += numbers;
}

}  // namespace

std::string DrawnTextsJson(const std::vector<DrawnText>& texts) {
    return DrawnTextsJson(texts, {});
}

// With both lists empty the result is "[\n]\n", still a valid array.
std::string DrawnTextsJson(const std::vector<DrawnText>& texts, const std::vector<DrawnPicture>& pictures) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DrawnText& t = texts[i];
        out += i == 0 ? "\n" : ",\n";
        out += "{\"text\": ";
        AppendJsonQuoted(out, t.text);
        out += ", \"layout\": " + std::to_string(t.layout) + ", \"element\": " + std::to_string(t.element);
        out += ", \"box\": ";
        AppendRect(out, t.box);
        out += ", \"ink\": ";
        AppendRect(out, t.ink);
        char size[32];
        std::snprintf(size, sizeof size, ", \"size\": %.1f", t.size);
        out += size;
        if (t.clipped) {
            out += ", \"clip\": ";
            AppendRect(out, t.clip);
        }
        out += "}";
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const DrawnPicture& p = pictures[i];
        // Only the very first object goes without a comma: after two texts, picture 0 already
        // needs one.
        out += i == 0 && texts.empty() ? "\n" : ",\n";
        out += "{\"picture\": ";
        AppendJsonQuoted(out, p.kind);
        out += ", \"layout\": " + std::to_string(p.layout) + ", \"element\": " + std::to_string(p.element);
        out += ", \"slot\": " + std::to_string(p.slot) + ", \"frame\": " + std::to_string(p.frame);
        out += ", \"rect\": ";
        AppendRect(out, p.rect);
        if (p.clipped) {
            out += ", \"clip\": ";
            AppendRect(out, p.clip);
        }
        out += "}";
    }
    out += "\n]\n";
    return out;
}

// The coordinates must match exactly, while slot, frame and clip are not compared: the first
// record of a place stays. Without BeginTextFrame, pictures of the previous frame would suppress
// those of the next.
void GUIMgr::AddDrawnPicture(DrawnPicture picture) {
    for (const DrawnPicture& kept : m_drawnPictures) {
        if (kept.kind == picture.kind && kept.layout == picture.layout && kept.element == picture.element &&
            std::equal(std::begin(kept.rect), std::end(kept.rect), std::begin(picture.rect)))
            return;
    }
    m_drawnPictures.push_back(std::move(picture));
}

int GUIMgr::FindLayoutIndex(const GUILayout* layout) const {
    for (int i = 0; i < GetLayoutCount(); ++i) {
        if (layout != nullptr && m_layouts[i].get() == layout) return i;
    }
    return -1;
}

ILayoutCanvas& GUIMgr::GetCanvas() {
    return m_canvas != nullptr ? *m_canvas : *m_engineCanvas;
}

// Reaches the engine canvas even while SetCanvas has another one in use, so the painter is in
// place once that is removed.
void GUIMgr::SetPainter(kesto::video::Painter* painter) {
    m_engineCanvas->SetPainter(painter);
}

}  // namespace game
