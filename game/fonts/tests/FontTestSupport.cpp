/*
 * Builds fonts and language templates for tests without any asset on disk: each is described as
 * JSON, converted by larktool's own writers and stored in the test's in-memory file map. A font
 * becomes a sprite plus a glyph table, which must list the codes in the order the sprite places
 * its glyphs. Templates go through a data file into a fresh language manager, so tests load them
 * before asking a font manager for a language's fonts. The gtest assertions here end only the
 * helper they fail in, and the calling test runs on unless it checks for a fatal failure.
 */
#include "game/fonts/tests/FontTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>

#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/fonts/Font.h"
#include "game/fonts/LanguageManager.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/FontVerb.h"
#include "tools/larktool/SpriteVerb.h"

namespace fonttest {

// Both ends are included, so '0' to 'z' gives 75 codes; a first above last gives none.
std::vector<int> Range(int first, int last) {
    std::vector<int> codes;
    for (int c = first; c <= last; ++c) codes.push_back(c);
    return codes;
}

// Codes are cut to 16 bits, so they must not exceed 0xFFFF.
void PutGlyphTable(kestotest::MemoryFiles& files, const std::string& name, const std::vector<int>& codes) {
    std::vector<std::uint16_t> narrow(codes.begin(), codes.end());
    files.files[kesto::String(name)] = larktool::WriteGlyphTable(narrow);
}

void PutFont(kestotest::MemoryFiles& files, const std::string& name, const FakeFont& font) {
    Json::Value spec;
    Json::Value& modules = spec["modules"];
    Json::Value& placed = spec["frameModules"];
    Json::Value blank;
    blank["x"] = 0;
    blank["y"] = 0;
    blank["width"] = font.spaceWidth;
    blank["height"] = font.lineHeight;
    // The blank takes module 0 and no frame places it; it only carries the space width and line
    // height.
    modules.append(blank);
    // Glyphs lie side by side from x 0 in one row, so a test's texture must be at least as wide as
    // the advances added up.
    int x = 0;
    for (std::size_t i = 0; i < font.codes.size(); ++i) {
        Json::Value module;
        const int width = font.advance(font.codes[i]);
        module["x"] = x;
        module["y"] = 0;
        module["width"] = width;
        module["height"] = font.lineHeight;
        modules.append(module);
        x += width;
        Json::Value entry;
        // Glyph i is module i + 1, because the blank comes first.
        entry["module"] = static_cast<int>(i + 1);
        entry["x"] = font.charSpacing;
        entry["y"] = font.lineSpacing;
        placed.append(entry);
    }
    // Glyphs fill frames of 255, as the font verb writes them.
    const int count = static_cast<int>(font.codes.size());
    // 300 codes give frames of 255 and 45; an empty font still gets one frame, with count 0.
    for (int first = 0; first == 0 || first < count; first += game::Font::kGlyphsPerFrame) {
        Json::Value frame;
        frame["count"] = std::min(game::Font::kGlyphsPerFrame, count - first);
        frame["first"] = first;
        spec["frames"].append(frame);
    }

    kesto::Pellis::SpriteFile file;
    std::string error;
    ASSERT_TRUE(larktool::SpriteFromJson(spec, file, error)) << error;
    kesto::stream::MemoryStream out;
    ASSERT_TRUE(file.Write(out));
    files.files[kesto::String(name + ".bsprite")] =
        std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.Size());
    PutGlyphTable(files, name + ".cod", font.codes);
}

void LoadTemplates(kestotest::MemoryFiles& files, const std::vector<Template>& templates) {
    Json::Value spec;
    for (const Template& t : templates) {
        Json::Value record;
        record["tag"] = "LNGT";
        Json::Value& fields = record["fields"];
        fields["Id"] = t.id;
        fields["Language"] = t.language;
        fields["Priority"] = t.priority;
        fields["TargetScaling"] = t.scaling;
        fields["FontScale"] = t.scale;
        const char* names[6] = {"Font0Name", "Font1Name", "Font2Name", "Font3Name", "Font4Name", "Font5Name"};
        for (int i = 0; i < 6; ++i) fields[names[i]] = t.fonts[i];
        spec["records"].append(record);
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(larktool::EntitiesFromJson(spec, bytes, error)) << error;
    files.files[kesto::String("languagetemplate.data")] = bytes;

    RegisterGameEntityReaders();
    // The old manager goes first, so templates from an earlier call can't add to the count checked
    // below.
    TLanguageManager::DestroyInstance();
    TLanguageManager* manager = TLanguageManager::CreateInstance();
    manager->GetLoader().Load<CLanguageTemplateEntity>(kesto::String("languagetemplate.data"),
                                                       manager->GetTable());
    ASSERT_EQ(manager->GetItems().size(), templates.size());
}

// Prefix "f" names fonts/f0.sprite to fonts/f5.sprite; priority and scales keep the Template
// defaults.
Template NamedTemplate(int id, int language, const std::string& prefix) {
    Template t;
    t.id = id;
    t.language = language;
    for (int i = 0; i < 6; ++i) t.fonts[i] = "fonts/" + prefix + std::to_string(i) + ".sprite";
    return t;
}

}  // namespace fonttest
