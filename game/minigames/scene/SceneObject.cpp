/*
 * Actions live in one list per track, and the front of each list runs ahead of the sprite's own
 * update. On each update a front is either updated or, once finished, freed, and its successor is
 * started and updated within the same call. Adopt sets the owner before any Start, so an action
 * can reach its object. Actions leave their list before they are deleted, because a destructor may
 * call back into the object.
 */
#include "game/minigames/scene/SceneObject.h"

#include <utility>

namespace game {

SceneObject::SceneObject() = default;

SceneObject::~SceneObject() {
    // Taken out first: an action going may still ask its owner for a track.
    std::vector<std::list<ISceneObjectAction*>> tracks;
    tracks.swap(m_tracks);
    for (std::list<ISceneObjectAction*>& track : tracks) {
        for (ISceneObjectAction* action : track) action->OnDropped();
        for (ISceneObjectAction* action : track) delete action;
    }
}

void SceneObject::Update(int ms) {
    // Tracks run first, so an animation started by an action is advanced in this same call, while
    // an animation ending below is noticed by its action one update later.
    UpdateTracks(ms);
    MultiSpriteAnimatedObject::Update(ms);
}

void SceneObject::UpdateTracks(int ms) {
    // Indexed afresh: an action may add tracks while it runs.
    for (std::size_t t = 0; t < m_tracks.size(); ++t) {
        if (m_tracks[t].empty()) continue;
        ISceneObjectAction* front = m_tracks[t].front();
        if (!front->IsFinished()) {
            front->Update(ms);
            continue;
        }
        m_tracks[t].pop_front();
        delete front;
        if (m_tracks[t].empty()) continue;
        m_tracks[t].front()->Start();
        // Start may have emptied the track, for example with RemoveAction, so the front is looked
        // up again.
        if (!m_tracks[t].empty()) m_tracks[t].front()->Update(ms);
    }
}

void SceneObject::Adopt(ISceneObjectAction* action, int track) {
    if (static_cast<std::size_t>(track) >= m_tracks.size())
        m_tracks.resize(static_cast<std::size_t>(track) + 1);
    action->m_owner = this;
    m_tracks[static_cast<std::size_t>(track)].push_back(action);
}

void SceneObject::SetAction(ISceneObjectAction* action, int track) {
    if (static_cast<std::size_t>(track) < m_tracks.size()) {
        std::list<ISceneObjectAction*> old;
        // The track is already empty when Abort and the destructors run, so they cannot find the
        // old actions in it.
        old.swap(m_tracks[static_cast<std::size_t>(track)]);
        if (!old.empty()) old.front()->Abort();
        for (ISceneObjectAction* gone : old) delete gone;
    }
    Adopt(action, track);
    action->Start();
}

void SceneObject::QueueAction(ISceneObjectAction* action, int track) {
    Adopt(action, track);
    // A size of 1 after the append means that nothing was ahead of it.
    if (m_tracks[static_cast<std::size_t>(track)].size() == 1) action->Start();
}

bool SceneObject::RemoveAction(int id, int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= m_tracks.size()) return false;
    std::list<ISceneObjectAction*>& actions = m_tracks[static_cast<std::size_t>(track)];
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        if ((*it)->GetId() != id) continue;
        ISceneObjectAction* found = *it;
        if (it == actions.begin()) found->Abort();
        actions.erase(it);
        delete found;
        return true;
    }
    return false;
}

ISceneObjectAction* SceneObject::GetCurrentAction(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= m_tracks.size()) return nullptr;
    const std::list<ISceneObjectAction*>& actions = m_tracks[static_cast<std::size_t>(track)];
    return actions.empty() ? nullptr : actions.front();
}

int SceneObject::GetActionCount(int track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= m_tracks.size()) return 0;
    return static_cast<int>(m_tracks[static_cast<std::size_t>(track)].size());
}

void PlayAnimation::Start() {
    GetOwner()->PlayAnimation(m_animation, m_mode == kLoop);
}

bool PlayAnimation::IsFinished() const {
    // kLoop and kHold never finish by themselves; Stop turns them into kOnce. Animations queued on
    // the owner also keep this false.
    return m_mode == kOnce && GetOwner()->IsAnimationFinished();
}

void PlayAnimation::Stop() {
    if (m_mode == kOnce) return;
    m_mode = kOnce;
    GetOwner()->SetLoop(false);
}

}  // namespace game
