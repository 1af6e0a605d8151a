/*
 * Runs timed changes of views' frame, centre, alpha and transform, and transitions, all advanced
 * by Pump against a clock passed in. Animate and AddTransition queue a motion through Add, which
 * first drops whatever the same view was running, so a view has at most one motion at a time. Pump
 * takes the starting values when a motion's begin time is reached, writes the eased mix into the
 * view tree and removes motions that are over. Completions are called only from Pump, after all
 * motions have been stepped: true for one that ran to its end, false for one stopped, replaced or
 * left without its view.
 */
#include "platform/web/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

float Mix(float from, float to, float t) {
    return from + (to - from) * t;
}

Affine MixAffine(const Affine& from, const Affine& to, float t) {
    // A turn of a quarter or more would shrink through the middle if mixed
    // element by element: rotations are mixed by angle, with their scale.
    const float fromAngle = std::atan2(from.b, from.a);
    const float toAngle = std::atan2(to.b, to.a);
    const float fromScale = std::hypot(from.a, from.b);
    const float toScale = std::hypot(to.a, to.b);
    const float fromScaleY = std::hypot(from.c, from.d);
    const float toScaleY = std::hypot(to.c, to.d);
    // Brings the turn into half a circle either way, so the shorter way round is taken. From 170
    // to -170 degrees the difference is -340, which becomes 20, and halfway the view stands at 180
    // and not at 0.
    float turn = toAngle - fromAngle;
    if (turn > 3.14159265f) turn -= 6.28318531f;
    if (turn < -3.14159265f) turn += 6.28318531f;
    const Affine rotation = Affine::Rotation(fromAngle + turn * t);
    Affine out = Affine::Scale(Mix(fromScale, toScale, t), Mix(fromScaleY, toScaleY, t)).Then(rotation);
    out.tx = Mix(from.tx, to.tx, t);
    out.ty = Mix(from.ty, to.ty, t);
    return out;
}

// The default branch is a smooth step, slow at both ends: 0.25 gives 0.0625 * 2.5 = 0.15625, while
// 0, 0.5 and 1 map to themselves.
float Ease(AnimationCurve curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (curve == AnimationCurve::kLinear) return t;
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Animator::Animator(ViewTree& views, LoopClock clock) : m_views(views), m_clock(std::move(clock)) {}

AnimationId Animator::Add(Motion running) {
    // For a view that does not exist nothing is queued, the completion is not called and the id is
    // 0, which AddTransition reads as a refusal.
    if (!m_views.Exists(running.view)) return 0;
    Replace(running.view);
    running.id = m_next++;
    m_running.push_back(std::move(running));
    return m_running.back().id;
}

AnimationId Animator::Animate(ViewId view, const ViewChanges& changes, double duration, double delay,
                              std::function<void(bool)> completion, AnimationCurve curve) {
    Motion running;
    running.view = view;
    running.target = changes;
    // The delay only moves the begin time; the view's earlier motion is dropped now, not when the
    // delay is over. Called at 5.0 with delay 2 and duration 4, the motion runs from 7.0 to 11.0.
    running.begin = m_clock() + std::max(0.0, delay);
    running.duration = std::max(0.0, duration);
    running.curve = curve;
    running.completion = std::move(completion);
    return Add(std::move(running));
}

AnimationId Animator::AddTransition(ViewId view, TransitionKind kind, TransitionSide side, double duration,
                                    std::function<void(bool)> completion, AnimationCurve curve) {
    Motion running;
    running.view = view;
    running.transition = true;
    running.begin = m_clock();
    running.duration = std::max(0.0, duration);
    running.curve = curve;
    running.completion = std::move(completion);
    const AnimationId id = Add(std::move(running));
    // The transition is set after Add because Add's Replace clears the one a previous motion left
    // on this view; set earlier, it would be wiped along with it.
    if (id != 0) {
        ViewTransition shown;
        shown.running = true;
        shown.kind = kind;
        shown.side = side;
        m_views.SetTransition(view, shown);
    }
    return id;
}

void Animator::Replace(ViewId view) {
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it->view != view) {
            ++it;
            continue;
        }
        if (it->transition) m_views.SetTransition(view, ViewTransition());
        // The completion is parked for the next Pump, so a caller of Stop or Animate is never
        // called back from inside that call.
        m_stopped.push_back(std::move(it->completion));
        it = m_running.erase(it);
    }
}

void Animator::Stop(ViewId view) {
    Replace(view);
}

bool Animator::IsAnimating(ViewId view) const {
    return std::any_of(m_running.begin(), m_running.end(),
                       [view](const Motion& running) { return running.view == view; });
}

// Notes starting values only for the properties the target sets; Apply dereferences exactly those.
// Taken at the first step and not when queued, they include changes made to the view during the
// delay.
void Animator::Begin(Motion& running) {
    running.started = true;
    const ViewId view = running.view;
    if (running.target.frame) running.from.frame = m_views.Frame(view);
    if (running.target.centre) running.from.centre = m_views.Centre(view);
    if (running.target.alpha) running.from.alpha = m_views.Alpha(view);
    if (running.target.transform) running.from.transform = m_views.Transform(view);
}

void Animator::Apply(const Motion& running, float t) {
    const ViewId view = running.view;
    if (running.transition) {
        // Reads the current transition back so that its kind and side are kept and just the
        // progress changes.
        ViewTransition shown = m_views.Transition(view);
        shown.progress = t;
        m_views.SetTransition(view, shown);
        return;
    }
    const ViewChanges& to = running.target;
    const ViewChanges& from = running.from;
    if (to.transform) m_views.SetTransform(view, MixAffine(*from.transform, *to.transform, t));
    if (to.frame) {
        const Rect& a = *from.frame;
        const Rect& b = *to.frame;
        m_views.SetFrame(view, Rect{Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.width, b.width, t),
                                    Mix(a.height, b.height, t)});
    }
    if (to.centre)
        m_views.SetCentre(view,
                          Point{Mix(from.centre->x, to.centre->x, t), Mix(from.centre->y, to.centre->y, t)});
    if (to.alpha) m_views.SetAlpha(view, Mix(*from.alpha, *to.alpha, t));
}

void Animator::Pump() {
    // Read once, so every motion in this pass is stepped to the same moment.
    const double now = m_clock();
    struct Done {
        double at;
        AnimationId id;
        std::function<void(bool)> completion;
        bool finished;
    };
    std::vector<Done> done;
    for (std::function<void(bool)>& stopped : m_stopped)
        done.push_back(Done{-1.0, 0, std::move(stopped), false});
    m_stopped.clear();
    for (auto it = m_running.begin(); it != m_running.end();) {
        Motion& running = *it;
        if (!m_views.Exists(running.view)) {
            done.push_back(Done{-1.0, running.id, std::move(running.completion), false});
            it = m_running.erase(it);
            continue;
        }
        if (now < running.begin) {
            ++it;
            continue;
        }
        if (!running.started) Begin(running);
        const double end = running.begin + running.duration;
        const bool over = now >= end;
        // A zero duration is over as soon as it begins and lands on 1 without dividing. For the
        // motion from 7.0 to 11.0, a pump at 8.0 gives 0.25.
        const float linear = over || running.duration <= 0.0
                                 ? 1.0f
                                 : static_cast<float>((now - running.begin) / running.duration);
        Apply(running, Ease(running.curve, linear));
        if (!over) {
            ++it;
            continue;
        }
        if (running.transition) m_views.SetTransition(running.view, ViewTransition());
        done.push_back(Done{end, running.id, std::move(running.completion), true});
        it = m_running.erase(it);
    }
    // Stopped ones first, then in the order they came to their ends.
    std::stable_sort(done.begin(), done.end(),
                     [](const Done& x, const Done& y) { return x.at != y.at ? x.at < y.at : x.id < y.id; });
    // Called from a local list once the loop is done, so a completion may start or stop motions
    // without upsetting the iteration. One it stops is reported at the next Pump.
    for (Done& entry : done)
        if (entry.completion) entry.completion(entry.finished);
}

}  // namespace platform
