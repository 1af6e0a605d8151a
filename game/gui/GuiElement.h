#pragma once
// The rows of the list windows (the inventory's achievements, collections,
// items, ...): CDrawableElement draws itself at a position inside its
// window's layout; CGuiElement also takes touches itself and hands a touch
// over to its list's scroll area (the scroll owner) once the finger has
// dragged 8 pixels, so a list scrolls whatever row the drag began on. Main
// thread only.

#include "game/input/TouchReceiver.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CDrawableElement {
public:
    virtual ~CDrawableElement() = default;
    // `clipElement` is the index of the list's clip element; `highlight`
    // is set on the row the window highlights.
    virtual void Render(float x, float y, int clipElement, bool highlight) = 0;
    virtual void SetPosition(float x, float y) = 0;
};

class CGuiElement : public CDrawableElement, public TouchReceiver {
public:
    // The squared distance a press may drag before the scroll owner takes it.
    static constexpr float kHandOverSquared = 64.0f;

    explicit CGuiElement(TouchReceiver* scrollOwner) : TouchReceiver(false), m_scrollOwner(scrollOwner) {}

    // The id of the template the row stands for.
    virtual int GetItemId() const = 0;
    virtual void Update(int /*elapsedMs*/) {}
    // The point the window's pointer sprite marks, when the row is highlighted.
    virtual bool GetAnchor(kesto::core::Vector2f& out) const {
        out = m_anchor;
        return m_highlight;
    }

    TouchReceiver* GetScrollOwner() const { return m_scrollOwner; }
    bool IsPressed() const { return m_pressed; }
    bool IsDragging() const { return m_dragging; }

protected:
    bool m_highlight = false;
    kesto::core::Vector2f m_anchor;
    TouchReceiver* m_scrollOwner;
    bool m_pressed = false;
    bool m_dragging = false;
    kesto::core::Vector2f m_pressPosition;
};

}  // namespace game
