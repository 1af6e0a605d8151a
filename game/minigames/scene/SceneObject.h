#pragma once
// SceneObject: a MultiSpriteAnimatedObject that runs scripted behaviour on
// numbered tracks, each a queue of actions run one after the other. The
// front action of a track is its current one. The object owns every action
// in its tracks; at most one action ends per track and frame, so a chain of
// N instant actions takes N frames.
//
// An action's life: put into a track (owner set); Start when it becomes
// current; Update every frame while current and not finished (IsFinished is
// polled first); deleted by the object once finished. One thrown away while
// current (SetAction, RemoveAction) gets Abort first; one deleted while
// waiting gets no call. When the object itself goes, every action still in
// its tracks is told OnDropped and then deleted: a dropped action runs none
// of its follow-up effects. Main thread only.

#include <functional>
#include <list>
#include <vector>

#include "game/minigames/scene/MultiSpriteAnimatedObject.h"

namespace game {

class SceneObject;

class ISceneObjectAction {
public:
    ISceneObjectAction() = default;
    virtual ~ISceneObjectAction() = default;
    ISceneObjectAction(const ISceneObjectAction&) = delete;
    ISceneObjectAction& operator=(const ISceneObjectAction&) = delete;

    // Once, when the action becomes the current action of its track.
    virtual void Start() = 0;
    virtual void Update(int ms) = 0;
    // True ends the action.
    virtual bool IsFinished() const = 0;
    // A polite request: the action finishes at its next natural end.
    virtual void Stop() = 0;
    // The current action is thrown away unfinished.
    virtual void Abort() = 0;
    // Its scene object goes and deletes it next: no follow-up effect may run
    // from here on, its destructor included.
    virtual void OnDropped() {}

    SceneObject* GetOwner() const { return m_owner; }
    // 0 unless the concrete action sets another; RemoveAction finds by it.
    int GetId() const { return m_id; }

protected:
    void SetId(int id) { m_id = id; }

private:
    friend class SceneObject;
    SceneObject* m_owner = nullptr;
    int m_id = 0;
};

class SceneObject : public MultiSpriteAnimatedObject {
public:
    SceneObject();
    // Drops and deletes the actions still in the tracks.
    ~SceneObject() override;

    // Runs the tracks in index order, then the sprite update.
    void Update(int ms) override;

    // Replaces everything in the track (created as needed) by the action and
    // starts it; the replaced current action gets Abort.
    void SetAction(ISceneObjectAction* action, int track);
    // Appends the action; started at once when it is the track's only one.
    void QueueAction(ISceneObjectAction* action, int track);
    // Removes and deletes the first action of the track with that id (Abort
    // when it was current; the next one is not started here); false when
    // there is none.
    bool RemoveAction(int id, int track);
    // The track's current action; null when it is empty or does not exist.
    ISceneObjectAction* GetCurrentAction(int track) const;
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }
    // Actions in the track, the current one included.
    int GetActionCount(int track) const;

    // Free for the subclass.
    void* context = nullptr;

protected:
    // The tracks' part of Update: each track's current action is updated, or,
    // once finished, deleted and the next one started and updated.
    void UpdateTracks(int ms);

private:
    void Adopt(ISceneObjectAction* action, int track);

    std::vector<std::list<ISceneObjectAction*>> m_tracks;
};

// Plays one of the owner's animations. Mode 0: once, finished when the
// owner's animation is over; 1: looped until Stop, then finished at the end
// of the cycle; 2: once, holding the last frame until Stop.
class PlayAnimation : public ISceneObjectAction {
public:
    static constexpr int kOnce = 0;
    static constexpr int kLoop = 1;
    static constexpr int kHold = 2;

    PlayAnimation(int animation, int mode) : m_animation(animation), m_mode(mode) {}
    void Start() override;
    void Update(int) override {}
    bool IsFinished() const override;
    void Stop() override;
    void Abort() override {}

private:
    int m_animation;
    int m_mode;
};

// Calls its callback when it starts and is finished at once.
class ExecuteFunction : public ISceneObjectAction {
public:
    explicit ExecuteFunction(std::function<void()> callback) : m_callback(std::move(callback)) {}
    void Start() override {
        if (m_callback) m_callback();
    }
    void Update(int) override {}
    bool IsFinished() const override { return true; }
    void Stop() override {}
    void Abort() override {}

private:
    std::function<void()> m_callback;
};

}  // namespace game
