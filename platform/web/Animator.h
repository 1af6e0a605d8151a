#pragma once
// View animations and layer transitions on the main loop's clock. An
// animation moves a view's frame, centre, alpha or transform from where they
// are when it starts moving (after its delay) to the values it is given,
// over its duration; its completion runs with "finished" true once it got
// there. A new animation or transition on a view that has one running
// replaces it: the old one stops where it is and completes with "finished"
// false. Completions run inside Pump (never inside Animate), in due order.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/web/MainLoopTimers.h"
#include "platform/web/ViewTree.h"

namespace platform {

enum class AnimationCurve { kEaseInOut, kLinear };

// What an animation changes; members left empty stay as they are.
struct ViewChanges {
    std::optional<Rect> frame;
    std::optional<Point> centre;
    std::optional<float> alpha;
    std::optional<Affine> transform;
};

using AnimationId = std::uint64_t;

class Animator {
public:
    Animator(ViewTree& views, LoopClock clock);

    // Animates `view` to `changes`; a duration of 0 or less lands at the end
    // of the delay. Its id, or 0 for a view that does not exist.
    AnimationId Animate(ViewId view, const ViewChanges& changes, double duration, double delay,
                        std::function<void(bool finished)> completion,
                        AnimationCurve curve = AnimationCurve::kEaseInOut);
    // A layer transition on `view` (its content changing) for `duration`.
    AnimationId AddTransition(ViewId view, TransitionKind kind, TransitionSide side, double duration,
                              std::function<void(bool finished)> completion,
                              AnimationCurve curve = AnimationCurve::kEaseInOut);
    // Stops the view's animation and transition where they are; they complete with false.
    void Stop(ViewId view);
    bool IsAnimating(ViewId view) const;
    // Moves every animation to the clock's reading and runs the completions due.
    void Pump();
    std::size_t Count() const { return m_running.size(); }

private:
    struct Motion {
        AnimationId id = 0;
        ViewId view = 0;
        bool transition = false;
        ViewChanges target;
        ViewChanges from;  // read when it starts moving
        bool started = false;
        double begin = 0.0;  // when it starts moving
        double duration = 0.0;
        AnimationCurve curve = AnimationCurve::kEaseInOut;
        std::function<void(bool)> completion;
    };
    AnimationId Add(Motion running);
    void Begin(Motion& running);
    void Apply(const Motion& running, float t);
    // Takes the running one of `view` off the list; its completion gets false at the next pump.
    void Replace(ViewId view);

    ViewTree& m_views;
    LoopClock m_clock;
    std::vector<Motion> m_running;
    std::vector<std::function<void(bool)>> m_stopped;  // completions owed "false"
    AnimationId m_next = 1;
};

}  // namespace platform
