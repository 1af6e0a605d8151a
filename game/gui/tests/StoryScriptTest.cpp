// The story script player over a recording stage: the frame timing (a frame
// change costs an update), the zoom's cosine curve times the UI scale, the
// story window's frame lasting until the window has closed, and a script
// read as outside XML (bad actions left out, the rest kept).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/core/framework/Easing.h"
#include "game/gui/StoryScriptPlayer.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace story_script_test {

struct Stage : game::IStoryStage {
    float GetUIScale() const override { return uiScale; }
    void SetCameraPosition(float x, float y) override { positions.emplace_back(x, y); }
    void SetCameraZoom(float zoom) override { zooms.push_back(zoom); }
    void OpenStoryWindow(const std::string& first, const std::string& second,
                         std::function<void()> onClosed) override {
        windows.emplace_back(first, second);
        closers.push_back(std::move(onClosed));
    }
    float uiScale = 1.0f;
    std::vector<std::pair<float, float>> positions;
    std::vector<float> zooms;
    std::vector<std::pair<std::string, std::string>> windows;
    std::vector<std::function<void()>> closers;
};

class StoryScriptTest : public guitest::WindowTest {
protected:
    std::unique_ptr<game::CScript> Load(const std::string& xml) {
        m_files->files[kesto::String("story.xml")] = std::vector<std::uint8_t>(xml.begin(), xml.end());
        const game::CScriptFile file("story.xml", *m_stage);
        return std::make_unique<game::CScript>(file, m_stage);
    }
    std::shared_ptr<Stage> m_stage = std::make_shared<Stage>();
};

TEST_F(StoryScriptTest, FramesPlayInTurnAndEachChangeCostsAnUpdate) {
    m_stage->uiScale = 0.5f;  // a 480-pixel screen
    auto script = Load(R"(<script>
      <frame>
        <action type="setcamerapos"><param>100</param><param> -40</param><param>7</param></action>
        <action type="zoom"><param>1.0</param><param>2.0</param><param>500</param><param>9</param></action>
      </frame>
      <frame/>
      <frame><action type="showstorypopup"><param>KEY_A</param><param/><param>KEY_B</param></action></frame>
    </script>)");
    ASSERT_EQ(script->GetFrameCount(), 3u);

    // Five updates of 100 ms zoom from 0.5 towards 1.0; the end value itself is never set.
    for (int i = 0; i < 5; ++i) script->Update(100);
    ASSERT_EQ(m_stage->positions.size(), 1u);
    EXPECT_EQ(m_stage->positions[0], std::make_pair(100.0f, -40.0f));
    ASSERT_EQ(m_stage->zooms.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(m_stage->zooms[i], EaseCosine(0.2f * i, 0.5f, 1.0f)) << i;
    EXPECT_EQ(m_stage->zooms[0], 0.5f);
    EXPECT_EQ(script->GetCurrentFrame(), 0u);

    script->Update(100);  // finds the first frame finished: only moves on
    EXPECT_EQ(script->GetCurrentFrame(), 1u);
    script->Update(100);  // the empty frame is finished at once and still costs one
    EXPECT_EQ(script->GetCurrentFrame(), 2u);
    EXPECT_TRUE(m_stage->windows.empty());
    script->Update(100);
    ASSERT_EQ(m_stage->windows.size(), 1u);
    EXPECT_EQ(m_stage->windows[0], std::make_pair(std::string("KEY_A"), std::string("KEY_B")));

    // The window's frame lasts until the window has closed.
    for (int i = 0; i < 3; ++i) script->Update(100);
    EXPECT_EQ(m_stage->windows.size(), 1u);
    EXPECT_FALSE(script->IsFinished());
    m_stage->closers[0]();
    script->Update(100);
    EXPECT_TRUE(script->IsFinished());
    EXPECT_EQ(m_stage->zooms.size(), 5u);
    EXPECT_EQ(m_stage->positions.size(), 1u);
}

TEST_F(StoryScriptTest, BadActionsAreLeftOutAndTheRestPlays) {
    auto script = Load(R"(<script>
      <frame>
        <action type="setcamerapos"><param>100</param></action>
        <action type="dance"><param>1</param></action>
        <action><param>1</param></action>
        <action type="Zoom"><param>1</param><param>2</param><param>300</param></action>
        <action type="zoom"><param>1</param><param>2</param></action>
        <action type="zoom"><param>1</param><param>3</param><param>200.9</param></action>
        <action type="setcamerapos"><param>5</param><param>6</param></action>
      </frame>
      <other/>
    </script>)");
    ASSERT_EQ(script->GetFrameCount(), 1u);
    script->Update(100);
    script->Update(100);
    // The zoom without a duration sets nothing; 200.9 ms is 200.
    EXPECT_EQ(m_stage->zooms, (std::vector<float>{1.0f, EaseCosine(0.5f, 1.0f, 3.0f)}));
    EXPECT_EQ(m_stage->positions, (std::vector<std::pair<float, float>>{{5.0f, 6.0f}}));
    script->Update(100);
    script->Update(100);
    EXPECT_TRUE(script->IsFinished());
}

TEST_F(StoryScriptTest, AMissingBrokenOrEmptyScriptIsFinishedAtOnce) {
    for (const char* xml : {"", "<script><frame>", "<script/>", "<!-- nothing -->"}) {
        SCOPED_TRACE(xml);
        auto script = Load(xml);
        EXPECT_TRUE(script->IsFinished());
        script->Update(100);
        script->Render();
    }
    const game::CScriptFile missing("nowhere.xml", *m_stage);
    EXPECT_TRUE(game::CScript(missing, m_stage).IsFinished());
    EXPECT_TRUE(m_stage->zooms.empty() && m_stage->positions.empty() && m_stage->windows.empty());
}

TEST_F(StoryScriptTest, TheShippedIntroMovesTheCameraAndTellsItsThreePages) {
    std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/../config/introscript.xml");
    ASSERT_TRUE(in.good());
    std::stringstream xml;
    xml << in.rdbuf();
    m_stage->uiScale = 0.5f;
    auto script = Load(xml.str());
    // Each window closes the update after it opened.
    int updates = 0;
    for (std::size_t open = 0; !script->IsFinished() && updates < 1000; ++updates) {
        script->Update(100);
        while (open < m_stage->closers.size()) m_stage->closers[open++]();
    }
    EXPECT_TRUE(script->IsFinished());
    EXPECT_EQ(m_stage->positions,
              (std::vector<std::pair<float, float>>{{-120.0f, 300.0f}, {180.0f, 300.0f}, {0.0f, 320.0f}}));
    const std::vector<std::pair<std::string, std::string>> windows{
        {"STR_STORY_01_01", "STR_STORY_01_02"}, {"STR_STORY_02_01", ""}, {"STR_STORY_03_01", ""}};
    EXPECT_EQ(m_stage->windows, windows);
    // 1500, 1200 and 1000 ms of zoom at 100 ms an update, from 0.7, 0.9 and 1.1 times the UI scale.
    ASSERT_EQ(m_stage->zooms.size(), 37u);
    EXPECT_EQ(m_stage->zooms[0], 0.35f);
    EXPECT_EQ(m_stage->zooms[15], 0.45f);
    EXPECT_EQ(m_stage->zooms[27], 0.55f);
    for (float zoom : m_stage->zooms) EXPECT_TRUE(zoom >= 0.35f && zoom <= 0.55f) << zoom;
}

}  // namespace story_script_test
