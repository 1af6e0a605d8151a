/*
 * Turns JSON descriptions into layout records with the parser of larktool, so that tests and tool
 * read the same format, and puts the layouts into a GUIMgr made anew for each test. SetUp clears
 * the static screen and layout state before it creates the manager and connects the recording
 * canvas and the session; TearDown destroys the manager before it clears that state again.
 */
#include "game/gui/tests/LayoutTestSupport.h"

#include <memory>

#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutScreen.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace guitest {

void LayoutTest::SetUp() {
    game::LayoutScreen::ResetForTests();
    game::GUILayout::ResetForTests();
    game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
    layouts->SetCanvas(&m_canvas);
    layouts->UseSession(m_session);
}

void LayoutTest::TearDown() {
    game::GUIMgr::DestroyInstance();
    game::LayoutScreen::ResetForTests();
    game::GUILayout::ResetForTests();
}

std::vector<game::LayoutRecord> LayoutTest::Records(const std::string& json) {
    Json::Value spec;
    std::string error;
    std::vector<game::LayoutRecord> records;
    // A description that does not parse fails the test with the parser's message, but the test
    // runs on with whatever records there are.
    EXPECT_TRUE(larktool::ParseJson(json, spec, error)) << error;
    EXPECT_TRUE(larktool::LayoutFromJson(spec, records, error)) << error;
    return records;
}

std::vector<std::uint8_t> LayoutTest::Bytes(const std::string& json) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(game::WriteLayoutRecords(Records(json), bytes));
    return bytes;
}

int LayoutTest::Add(const std::string& json) {
    auto layout = std::make_unique<game::GUILayout>();
    // Kept because the unique_ptr is empty after the move; the records are set once the layout is
    // in the manager.
    game::GUILayout* raw = layout.get();
    const int index = game::GUIMgr::GetInstance()->AddLayout(std::move(layout));
    raw->SetRecords(Records(json));
    return index;
}

game::GUILayout& LayoutTest::Layout(int index) {
    return *game::GUIMgr::GetInstance()->GetLayout(index);
}

void LayoutTest::SetScreen(float width, float height, float contentScale) {
    game::LayoutScreen::SetCurrent(game::LayoutScreen::For(width, height, contentScale));
}

}  // namespace guitest
