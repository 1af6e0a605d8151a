#pragma once
// The celebration of a won exploration: a glowing elliptic ring grows from a
// point (CRingWaveFx), petals spring up along its front (CFlowerFx), and on
// the town map the elements the ring passes are purified. When the ring has
// run out (CExplorationRewardFx finished) every element is purified, the
// quests hear of it, the town state keeps the win and a popup offers the way
// home. In window mode (first sort key 1) the effect stands at a window's
// point, holds its petals itself, purifies nothing and its end does nothing.

#include <memory>
#include <vector>

#include "game/actors/FxObject.h"

namespace game {

class CRingWaveFx : public CFxObject {
public:
    static constexpr std::uint32_t kMiddleColour = 0xFFCEFDACu;
    static constexpr std::uint32_t kEdgeColour = 0x00CEFDACu;

    CRingWaveFx(CIsoRenderer* renderer, int column, int row, float startRadius, float endRadius,
                float duration);
    CRingWaveFx(float x, float y, float startRadius, float endRadius, float duration);

    // The glow ring on whatever layer it is asked; radii in screen pixels.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int ms) override { m_elapsed += static_cast<float>(ms); }
    bool IsFinished() const override { return m_elapsed > m_duration; }
    void OnFinished() override {}

    float GetRadius() const { return m_startRadius + m_speed * m_elapsed; }
    float GetInnerRadius() const;
    // The radius less 30, where petals spring up.
    float GetFrontRadius() const { return GetRadius() - 30.0f; }
    float GetEndRadius() const { return m_endRadius; }

private:
    float m_startRadius;
    float m_endRadius;
    float m_duration;
    float m_elapsed = 0.0f;
    float m_speed;
};

class CFlowerFx : public CFxObject {
public:
    static constexpr const char* kSprite = "iso_map/fx/flowers.bsprite";

    // Map mode: on the tile.
    CFlowerFx(CIsoRenderer* renderer, int column, int row);
    // Window mode: at the point, with the sparkle flag.
    CFlowerFx(float x, float y, bool sparkle);
    // One petal in twenty leaves a "PS005 Petals" burst in the map's list.
    void OnFinished() override;
    bool HasSparkle() const { return m_sparkle; }

private:
    struct Look {
        float offsetX;
        float offsetY;
        int animation;
    };
    static Look DrawLook();
    CFlowerFx(CIsoRenderer* renderer, int column, int row, const Look& look);
    CFlowerFx(float x, float y, bool sparkle, const Look& look);

    bool m_sparkle = false;
};

class CExplorationRewardFx : public CFxObject {
public:
    static constexpr float kStartRadius = 100.0f;
    static constexpr float kEndRadius = 1500.0f;
    static constexpr float kEndRadiusLarge = 3000.0f;
    static constexpr float kDurationMs = 2500.0f;
    static constexpr int kQuestEventKind = 9;
    static constexpr int kQuestTaskTemplate = 1353;
    static constexpr int kWinPopupNumber = 789;
    static constexpr const char* kWinTextKey = "STR_POP_EXPLORATION_WIN";

    // Map mode, on the tile; its creator adds it to the map's effect list.
    CExplorationRewardFx(CIsoRenderer* renderer, int column, int row);
    // Window mode, at the point; `dense` doubles the petals, lets them
    // sparkle and keeps the effect from drawing itself.
    CExplorationRewardFx(float x, float y, bool dense);
    ~CExplorationRewardFx() override;

    // Layer 0: the ring, then the window's petals.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    // The ring, the window's petals, new petals on the front and, on the
    // map, the elements on the ring purified.
    void Update(int ms) override;
    bool IsFinished() const override;
    // Map mode: everything purified, the quest event, the win kept and the popup.
    void OnFinished() override;

    bool IsWindowMode() const { return layerKind == 1; }
    CRingWaveFx* GetWave() const { return m_wave.get(); }
    const std::vector<std::unique_ptr<CFlowerFx>>& GetPetals() const { return m_petals; }
    // The purification radius of the last map-mode update.
    int GetLastPurifyRadius() const { return m_lastPurifyRadius; }

private:
    void SpawnPetals(float front);

    std::unique_ptr<CRingWaveFx> m_wave;
    std::vector<std::unique_ptr<CFlowerFx>> m_petals;
    bool m_dense = false;
    int m_lastPurifyRadius = 0;
};

}  // namespace game
