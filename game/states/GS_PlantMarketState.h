#pragma once
// GS_PlantMarketState: the plant shop over a tapped empty plot. While it is
// current the plant shop window shows and the plot pulses. A chosen seed
// (paid by the window) goes into the plot when it is still empty, else the
// seed tool plants it; a chosen plot or plant becomes a new element on the
// placement tool, and plots and plants ("PLAT", "PATT") follow one another
// until the player stops, each further one paid on its placement. Each
// payment is one planting or placing.

#include <cstdint>
#include <memory>

#include "game/states/CompositeGameState.h"

class CTemplateEntity;

namespace game {

class CPlant;
class IPlantShopWindow;

class GS_PlantMarketState : public CompositeGameState {
public:
    static constexpr int kPurchaseEvent = 13066;

    // `plot` (not owned) may be null; the window comes from `session`.
    GS_PlantMarketState(Session& session, CPlant* plot);
    ~GS_PlantMarketState() override;

    void ResumeState() override;
    void SuspendState() override;

    // The window's choice, already paid.
    void OnPlantChosen(std::uint32_t templateId);
    void OnClosed();
    // The element of a non-seed choice onto the placement tool; false when
    // none was made.
    bool PlaceElement(const CTemplateEntity& t);
    void OnElementPlaced();
    // The placement was cancelled or the seed tool ended.
    void OnToolEnded();

    CPlant* GetPlot() const { return m_plot; }
    IPlantShopWindow* GetWindow() const { return m_window.get(); }

private:
    CPlant* m_plot;
    std::unique_ptr<IPlantShopWindow> m_window;
    // The template of the element on the placement tool.
    const CTemplateEntity* m_placing = nullptr;
    // Elements of the series placed so far: the first was paid in the window.
    int m_placedCount = 0;
    bool m_ending = false;
};

}  // namespace game
