#pragma once
// Fixtures of the font tests: glyph sprites and glyph tables written with the
// content tool's sprite writer and glyph-table writer, language templates
// with its entity writer, all served from memory in the main stream group.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace fonttest {

// A glyph sprite: module 0 blank (space width x line height), module i + 1
// glyph i (its advance x line height) cut side by side from the texture's top
// row; frame 0 places glyph i at (charSpacing, lineSpacing). Its texture
// ("<name>.tga") is the test's to write.
struct FakeFont {
    std::vector<int> codes;  // ascending
    std::function<int(int)> advance = [](int) { return 10; };
    int spaceWidth = 10;
    int lineHeight = 10;
    int charSpacing = 0;
    int lineSpacing = 0;
};

// Code points first..last.
std::vector<int> Range(int first, int last);

// Writes "<name>.bsprite" and "<name>.cod".
void PutFont(kestotest::MemoryFiles& files, const std::string& name, const FakeFont& font);
// A glyph table file of these code points.
void PutGlyphTable(kestotest::MemoryFiles& files, const std::string& name, const std::vector<int>& codes);

// One language template record: six font names (as templates name them,
// "fonts/x.sprite"), all in the main group.
struct Template {
    int id = 1;
    int language = 0;
    int priority = 1;
    int scaling = 0;
    float scale = 1.0f;
    std::string fonts[6];
};
// Writes "languagetemplate.data" and loads it into a fresh TLanguageManager.
void LoadTemplates(kestotest::MemoryFiles& files, const std::vector<Template>& templates);
// A template naming fonts "<prefix>0" .. "<prefix>5".
Template NamedTemplate(int id, int language, const std::string& prefix);

}  // namespace fonttest
