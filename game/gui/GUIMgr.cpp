#include "game/gui/GUIMgr.h"

#include <filesystem>

#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/format/LayoutFile.h"
#include "master_libs/Kesto/stream/DirStreamFactory.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LibStreamFactory.h"

namespace game {

GUIMgr::GUIMgr() : m_engineCanvas(std::make_unique<SpriteLayoutCanvas>(nullptr)), m_session(&NullSession()) {}

GUIMgr::~GUIMgr() = default;

int GUIMgr::LoadLayouts(const std::string& path) {
    Clear();
    std::error_code error;
    std::unique_ptr<kesto::stream::IStreamFactory> factory;
    if (std::filesystem::is_directory(path, error)) {
        factory = std::make_unique<kesto::stream::DirStreamFactory>(kesto::ci_string(path.c_str()),
                                                                    kesto::ci_string("*"));
    } else {
        factory = std::make_unique<kesto::stream::LibStreamFactory>(path, kesto::ci_string("*"));
    }
    const int count = static_cast<int>(factory->GetFileCount());
    for (int number = 1; number <= count; ++number) {
        auto layout = std::make_unique<GUILayout>();
        const kesto::String name(LayoutFileName(number));
        kesto::stream::IStream* stream = factory->HasFile(name) ? factory->Open(name) : nullptr;
        if (stream != nullptr) {
            if (stream->Size() != 0) layout->Load(*stream);
            factory->Close(stream);
        }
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

void GUIMgr::Clear() {
    m_layouts.clear();
}

GUILayout* GUIMgr::GetLayout(int index) const {
    return index >= 0 && index < GetLayoutCount() ? m_layouts[index].get() : nullptr;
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

void GUIMgr::SetPainter(kesto::video::Painter* painter) {
    m_engineCanvas->SetPainter(painter);
}

}  // namespace game
