#pragma once
// The story script player: a script (CScript) is a list of frames played one
// after the other; a frame's actions run side by side and the frame ends
// when all of them are done; passing from one frame to the next costs an
// update of its own. The actions move the town camera ("setcamerapos"),
// zoom it on a cosine curve ("zoom", levels times the UI scale) and open a
// story window ("showstorypopup"). A script file (CScriptFile) is read as
// outside XML: an action of an unknown type or one without a whole position
// is left out and logged, the rest plays. The actions reach the town through
// an IStoryStage. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/features/StoryScript.h"
#include "game/player/XmlFileReader.h"

class TiXmlElement;

namespace game {

// What the actions of a script move and open.
class IStoryStage {
public:
    virtual ~IStoryStage() = default;
    // The factor script zoom levels are multiplied by.
    virtual float GetUIScale() const = 0;
    // The town camera; nothing without a town.
    virtual void SetCameraPosition(float x, float y) = 0;
    virtual void SetCameraZoom(float zoom) = 0;
    // Opens the story window with its two text keys; `onClosed` runs once
    // it has faded out (never, when no window could be opened).
    virtual void OpenStoryWindow(const std::string& firstKey, const std::string& secondKey,
                                 std::function<void()> onClosed) = 0;
};

class CScriptAction {
public:
    virtual ~CScriptAction() = default;
    virtual void Update(int elapsedMs) = 0;
    // The three kinds draw nothing.
    virtual void Render() {}
    virtual bool IsDone() const = 0;
    // The next parameter's text, while the script is built.
    virtual void AddParam(const std::string& text) = 0;
};

class CScriptActionZoom : public CScriptAction {
public:
    explicit CScriptActionZoom(IStoryStage& stage) : m_stage(stage) {}
    // Start zoom, end zoom (both times the UI scale), duration in ms.
    void AddParam(const std::string& text) override;
    // The cosine-eased zoom of the elapsed time, then the time moves on.
    void Update(int elapsedMs) override;
    bool IsDone() const override { return m_elapsed >= m_duration; }

private:
    IStoryStage& m_stage;
    int m_elapsed = 0;
    float m_start = 0.0f;
    float m_end = 0.0f;
    int m_duration = 0;
    int m_params = 0;
};

class CScriptActionSetCameraPos : public CScriptAction {
public:
    explicit CScriptActionSetCameraPos(IStoryStage& stage) : m_stage(stage) {}
    // x, then y; later ones are ignored.
    void AddParam(const std::string& text) override;
    void Update(int elapsedMs) override;
    bool IsDone() const override { return m_done; }
    // Both coordinates were given.
    bool HasPosition() const { return m_values.size() == 2; }

private:
    IStoryStage& m_stage;
    std::vector<int> m_values;
    bool m_done = false;
};

class CScriptActionShowStoryPopup : public CScriptAction {
public:
    explicit CScriptActionShowStoryPopup(IStoryStage& stage) : m_stage(stage) {}
    // The first text key, then the second.
    void AddParam(const std::string& text) override;
    // Opens the window once.
    void Update(int elapsedMs) override;
    // The window has closed.
    bool IsDone() const override { return *m_done; }

private:
    IStoryStage& m_stage;
    int m_params = 0;
    std::string m_firstKey;
    std::string m_secondKey;
    bool m_started = false;
    // Shared with the window's callback, which may outlive the action.
    std::shared_ptr<bool> m_done = std::make_shared<bool>(false);
};

class CScriptFrame {
public:
    void Update(int elapsedMs);
    void Render();
    // Every action is done (an empty frame is).
    bool IsFinished() const;

    std::vector<std::shared_ptr<CScriptAction>> actions;
};

using ScriptFrames = std::vector<std::shared_ptr<CScriptFrame>>;

// The frames of a script document's root (none without a root), its actions
// made on `stage`. Skipped actions are logged with `file`'s name.
ScriptFrames ReadScriptFrames(const TiXmlElement* root, IStoryStage& stage, const std::string& file);

// A script file of the main resource group.
class CScriptFile final : public CXmlFileReader {
public:
    // Loads and parses the file at once; an unreadable or malformed file
    // has no frames.
    CScriptFile(const std::string& file, IStoryStage& stage);
    const ScriptFrames& GetFrames() const { return m_frames; }

protected:
    void Parse(TiXmlDocument& document) override;

private:
    std::string m_file;
    IStoryStage& m_stage;
    ScriptFrames m_frames;
};

class CScript : public IStoryScript {
public:
    // The file's frames; `stage` (kept alive with the script) is the one
    // they were made on.
    CScript(const CScriptFile& file, std::shared_ptr<IStoryStage> stage);
    CScript(ScriptFrames frames, std::shared_ptr<IStoryStage> stage);

    // The current frame while it runs; the update finding it finished only
    // moves to the next one.
    void Update(int elapsedMs) override;
    bool IsFinished() const override { return m_current >= m_frames.size(); }
    void Render() override;

    std::size_t GetCurrentFrame() const { return m_current; }
    std::size_t GetFrameCount() const { return m_frames.size(); }

private:
    std::shared_ptr<IStoryStage> m_stage;
    ScriptFrames m_frames;
    std::size_t m_current = 0;
};

}  // namespace game
