/*
 * Turns the XML of a story script into frames of actions and plays them one frame at a time.
 * ReadScriptFrames builds each action on the given stage and feeds it its parameters as text, so
 * their order in the XML decides their meaning. CScript then drives the current frame, whose
 * unfinished actions are updated until each reports done. Progress lives in the actions
 * themselves, and they hold the stage by plain reference, so the stage has to outlive the frames.
 */
#include "game/gui/StoryScriptPlayer.h"

#include <tinyxml.h>

#include <cstdio>
#include <sstream>
#include <utility>

#include "game/core/framework/Easing.h"

namespace game {

namespace {

// Stream extraction as the files were written for: leading blanks skipped,
// a text that is no number reads 0.
template <typename T>
T ReadNumber(const std::string& text) {
    std::istringstream in(text);
    // Empty or blank text fails before the extraction stores anything, so the initialiser supplies
    // the 0. Read as an int, "12.7" gives 12, because extraction stops at the point.
    T value{};
    in >> value;
    return value;
}

}  // namespace

// The call count picks the meaning: with a UI scale of 0.5, a first text of "2" stores a start
// zoom of 1.0. The duration is read as a float and cut to whole milliseconds.
void CScriptActionZoom::AddParam(const std::string& text) {
    const float v = ReadNumber<float>(text);
    switch (++m_params) {
        case 1:
            m_start = v * m_stage.GetUIScale();
            break;
        case 2:
            m_end = v * m_stage.GetUIScale();
            break;
        case 3:
            m_duration = static_cast<int>(v);
            break;
        default:
            break;
    }
}

void CScriptActionZoom::Update(int elapsedMs) {
    // Also keeps the division below from dividing by zero: a zoom with no duration counts as done
    // from the start and leaves the camera alone.
    if (IsDone()) return;
    const float t = static_cast<float>(m_elapsed) / static_cast<float>(m_duration);
    m_stage.SetCameraZoom(EaseCosine(t, m_start, m_end));
    m_elapsed += elapsedMs;
}

void CScriptActionSetCameraPos::AddParam(const std::string& text) {
    if (m_values.size() < 2) m_values.push_back(ReadNumber<int>(text));
}

void CScriptActionSetCameraPos::Update(int) {
    if (m_done) return;
    const float x = m_values.empty() ? 0.0f : static_cast<float>(m_values[0]);
    const float y = m_values.size() < 2 ? 0.0f : static_cast<float>(m_values[1]);
    m_stage.SetCameraPosition(x, y);
    m_done = true;
}

void CScriptActionShowStoryPopup::AddParam(const std::string& text) {
    ++m_params;
    if (m_params == 1) m_firstKey = text;
    if (m_params == 2) m_secondKey = text;
}

void CScriptActionShowStoryPopup::Update(int) {
    if (m_started) return;
    // The callback captures this copy, not the action, so the flag stays valid however long the
    // window lives.
    std::shared_ptr<bool> done = m_done;
    m_stage.OpenStoryWindow(m_firstKey, m_secondKey, [done] { *done = true; });
    // Updates keep coming until the window closes; this flag stops them from opening another one.
    m_started = true;
}

void CScriptFrame::Update(int elapsedMs) {
    for (const auto& action : actions) {
        if (!action->IsDone()) action->Update(elapsedMs);
    }
}

void CScriptFrame::Render() {
    for (const auto& action : actions) {
        if (!action->IsDone()) action->Render();
    }
}

bool CScriptFrame::IsFinished() const {
    for (const auto& action : actions) {
        if (!action->IsDone()) return false;
    }
    return true;
}

ScriptFrames ReadScriptFrames(const TiXmlElement* root, IStoryStage& stage, const std::string& file) {
    ScriptFrames frames;
    if (root == nullptr) return frames;
    for (const TiXmlElement* f = root->FirstChildElement("frame"); f != nullptr;
         f = f->NextSiblingElement("frame")) {
        auto frame = std::make_shared<CScriptFrame>();
        for (const TiXmlElement* a = f->FirstChildElement("action"); a != nullptr;
             a = a->NextSiblingElement("action")) {
            const char* type = a->Attribute("type");
            if (type == nullptr) {
                std::fprintf(stderr, "story script %s: an action without a type left out\n", file.c_str());
                continue;
            }
            const std::string kind = type;
            std::shared_ptr<CScriptAction> action;
            // Second, typed handle on the same action, null for other kinds, needed for the
            // HasPosition check once the parameters are in.
            std::shared_ptr<CScriptActionSetCameraPos> position;
            if (kind == "zoom") {
                action = std::make_shared<CScriptActionZoom>(stage);
            } else if (kind == "setcamerapos") {
                position = std::make_shared<CScriptActionSetCameraPos>(stage);
                action = position;
            } else if (kind == "showstorypopup") {
                action = std::make_shared<CScriptActionShowStoryPopup>(stage);
            } else {
                std::fprintf(stderr, "story script %s: unknown action \"%s\" left out\n", file.c_str(), type);
                continue;
            }
            for (const TiXmlElement* p = a->FirstChildElement("param"); p != nullptr;
                 p = p->NextSiblingElement("param")) {
                // An element without text is not passed on, so the next one takes its place in the
                // parameter order.
                if (const char* text = p->GetText()) action->AddParam(text);
            }
            if (position != nullptr && !position->HasPosition()) {
                std::fprintf(stderr, "story script %s: \"setcamerapos\" without x and y left out\n",
                             file.c_str());
                continue;
            }
            frame->actions.push_back(std::move(action));
        }
        // A frame is kept even when all its actions were left out; being empty it is finished at
        // once and only costs the script one update.
        frames.push_back(std::move(frame));
    }
    return frames;
}

CScriptFile::CScriptFile(const std::string& file, IStoryStage& stage) : m_file(file), m_stage(stage) {
    SetFolder("");
    Load(file);
}

void CScriptFile::Parse(TiXmlDocument& document) {
    m_frames = ReadScriptFrames(document.RootElement(), m_stage, m_file);
}

// Copies the list of pointers, not the frames: the script may outlive the file, but scripts made
// from one file share the actions and their progress.
CScript::CScript(const CScriptFile& file, std::shared_ptr<IStoryStage> stage)
    : CScript(file.GetFrames(), std::move(stage)) {}

// The stage is declared before the frames, so it is destroyed after the actions that refer to it.
CScript::CScript(ScriptFrames frames, std::shared_ptr<IStoryStage> stage)
    : m_stage(std::move(stage)), m_frames(std::move(frames)) {}

void CScript::Update(int elapsedMs) {
    if (IsFinished()) return;
    CScriptFrame& frame = *m_frames[m_current];
    // A frame holding just a camera position takes two updates: the first moves the camera, the
    // second steps on.
    if (frame.IsFinished()) {
        ++m_current;
    } else {
        frame.Update(elapsedMs);
    }
}

void CScript::Render() {
    if (IsFinished()) return;
    CScriptFrame& frame = *m_frames[m_current];
    if (!frame.IsFinished()) frame.Render();
}

}  // namespace game
