/*
 * Builds inert rows through a shared maker. A row keeps no state: what a setter receives is
 * dropped, and the getters answer constants.
 */
#include "game/contracts/MineUpgradeRows.h"

namespace game {

namespace {

class NoRow : public IMineUpgradeRow {
public:
    void SetOffset(kesto::core::TVector2D<float>) override {}
    void Render() override {}
    void Update(int) override {}
    void SetState(int) override {}
    // Stays kNotYet even after SetState(kDone), so a caller cannot rely on reading back the state
    // it set.
    int GetState() const override { return kNotYet; }
    void SetProgress(int) override {}
    int GetProgress() const override { return 0; }
    bool OnTouchPress(kesto::core::TVector2D<float>) override { return false; }
    void OnTouchDrag(kesto::core::TVector2D<float>) override {}
    void OnTouchRelease(kesto::core::TVector2D<float>) override {}
    void CancelHeld() override {}
    // Null here, so a caller must check before reading upgrade data.
    const CMineralSourceUpgradeEntity* GetUpgradeData() const override { return nullptr; }
    bool IsCoinMode() const override { return false; }
    bool IsHeld() const override { return false; }
};

class NoRows : public IMineUpgradeRowMaker {
public:
    // Makes a new row per call, owned by the caller, which keeps the promise of a non-null result.
    // The spec is ignored, so its `clicked` is not called.
    std::unique_ptr<IMineUpgradeRow> MakeRow(const MineUpgradeRowSpec&) override {
        return std::make_unique<NoRow>();
    }
};

}  // namespace

IMineUpgradeRowMaker& NullMineUpgradeRows() {
    static NoRows rows;
    return rows;
}

}  // namespace game
