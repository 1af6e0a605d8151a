#pragma once
// TouchReceiver: everything that can take a touch (windows, widgets, game
// states, the maps). A receiver that shares touches may hold several at once
// beside other sharing receivers (pinch zooming); any other takes a touch
// exclusively.

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class TouchReceiver {
public:
    explicit TouchReceiver(bool sharesTouches) : m_sharesTouches(sharesTouches) {}
    virtual ~TouchReceiver() = default;

    // The receiver that takes a new touch (this one or a child), or null.
    virtual TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos);
    // True when the second tap of a double tap was consumed.
    virtual bool OnTouchDoubleClick(int id, kesto::core::TVector2D<float> pos,
                                    kesto::core::TVector2D<float> firstTapPos);
    virtual void OnTouchDrag(int id, kesto::core::TVector2D<float> pos);
    virtual void OnTouchRelease(int id, kesto::core::TVector2D<float> pos);
    virtual void OnTouchCancel(int id);
    // Key events, offered by the window stack; true when consumed.
    virtual bool OnKeyPress(int key);
    virtual bool OnKeyRelease(int key);

    bool SharesTouches() const { return m_sharesTouches; }

private:
    bool m_sharesTouches;
};

}  // namespace game
