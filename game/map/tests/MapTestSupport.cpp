/*
 * Builds sprites from JSON text and records draw calls and clicks, so that map tests can inspect
 * them without painting anything. The backend notes calls in the order they arrive and groups
 * batched quads by flush, while the test object notes click stages and answers through its pending
 * state.
 */
#include "game/map/tests/MapTestSupport.h"

#include <gtest/gtest.h>

#include "game/core/graphics/BatchQuad.h"
#include "game/core/graphics/SpritePlayer.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace maptest {

std::unique_ptr<TableSprite> MakeSprite(const std::string& json) {
    Json::Value spec;
    std::string error;
    if (!larktool::ParseJson(json, spec, error)) {
        // ADD_FAILURE marks the test as failed but does not stop it, so callers still have to
        // check for null.
        ADD_FAILURE() << error;
        return nullptr;
    }
    kesto::Pellis::SpriteFile file;
    if (!larktool::SpriteFromJson(spec, file, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    auto sprite = std::make_unique<TableSprite>();
    if (!sprite->SetTables(file)) {
        ADD_FAILURE() << "tables refused";
        return nullptr;
    }
    return sprite;
}

void RecordingBackend::DrawSprite(game::SpritePlayer& sprite) {
    // Position and scale are copied now, because the player may move on before the test looks. The
    // pointer identifies the sprite and is valid as long as the player lives.
    sprites.push_back(DrawnSprite{&sprite, sprite.x, sprite.y, sprite.scaleX, sprite.scaleY});
}

void RecordingBackend::DrawSolidQuad(const kesto::core::Vector2f points[4], std::uint32_t colour) {
    solidQuads.push_back(SolidQuad{{points[0], points[1], points[2], points[3]}, colour});
}

void RecordingBackend::DrawText(const std::string& text, float x, float y, std::uint32_t flags,
                                std::uint32_t colour) {
    texts.push_back(Text{text, x, y, flags, colour});
}

void RecordingBackend::DrawShade(const game::BatchQuad& quad, float, float, float) {
    // The address alone is kept, so position and zoom cannot be checked for shades.
    shades.push_back(&quad);
}

void RecordingBackend::AddQuad(const game::BatchQuad& quad, float x, float y, float zoom,
                               const kesto::core::Vector2f texCoords[4], int flags) {
    DrawnQuad drawn{&quad, x, y, zoom, {}, quad.swapDiagonal, {}, flags};
    for (int k = 0; k < 4; ++k) {
        drawn.colors[k] = quad.colors[k];
        drawn.texCoords[k] = texCoords[k];
    }
    // The list starts with one empty batch, so back() is valid before the first flush. A test that
    // clears it must put a batch back before drawing.
    batches.back().push_back(drawn);
}

TestObject::TestObject(game::CIsoRenderer* renderer, int columns, int rows) : CVisualMapObject(renderer) {
    m_sizeColumns = columns;
    m_sizeRows = rows;
}

void TestObject::OnDefaultClick(EEventScheduling stage) {
    // The stage is recorded before it is answered, so a refused start still shows up in the list.
    stages.push_back(stage);
    if (stage == kClickStart && acceptTimedClick) pendingClickState = 1;
    if (stage == kClickActionPoint) pendingClickState = 2;
    if (stage == kClickEnd) pendingClickState = 3;
}

void TestObject::ShowSprite(kesto::Pellis::ASprite* sprite) {
    SetSprite(std::make_unique<game::SpritePlayer>(sprite, 0.0f, 0.0f));
}

}  // namespace maptest
