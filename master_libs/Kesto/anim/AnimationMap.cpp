/*
 * Keeps animations by name in a map that owns them and loads each at its first request. Both
 * GetAnimation forms go through Find. A name that cannot be opened or loaded stays as a null
 * entry, so later requests return null without trying again until the map is cleared.
 */
#include "master_libs/Kesto/anim/AnimationMap.h"

#include "master_libs/Kesto/anim/Animation.h"
#include "master_libs/Kesto/res/Resource.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace kesto {
namespace anim {

namespace {

Animation* Find(AnimationMap& map, const String& name, const String& group, bool setFolder) {
    if (name.length() == 0) return nullptr;
    // The key is the name alone, so the group matters only for the first request of a name.
    const auto it = map.find(name);
    if (it != map.end()) return it->second.get();

    stream::IStream* stream = stream::StreamManager::GetInstance().Open(group, name);
    if (stream == nullptr) {
        map.emplace(name, nullptr);
        return nullptr;
    }
    std::shared_ptr<Animation> animation(new Animation(), res::ResourceDeleter());
    animation->name = name;
    if (setFolder) animation->virtualFolder = group;
    stream->Start();
    stream->SeekBeg(0);
    // Open attaches the stream even when it fails, so the deleter returns it.
    const bool ok = animation->Open(stream) && animation->Load() == 0;
    stream->Finish();
    if (!ok) {
        map.emplace(name, nullptr);
        return nullptr;
    }
    Animation* result = animation.get();
    map.emplace(name, std::move(animation));
    return result;
}

}  // namespace

AnimationMap& GetAnimationMap() {
    static AnimationMap* map = new AnimationMap(11);
    return *map;
}

Animation* GetAnimation(AnimationMap& map, const String& name) {
    return Find(map, name, stream::StreamManager::GetMainGroup(), false);
}

Animation* GetAnimation(AnimationMap& map, const String& name, const String& group) {
    return Find(map, name, group, true);
}

void UnloadAnimations(AnimationMap& map) {
    for (auto& entry : map) {
        if (entry.second != nullptr) entry.second->Unload();
    }
}

void ClearAnimationMap(AnimationMap& map) {
    map.clear();
}

void PurgeUnusedAnimations(AnimationMap& map) {
    for (auto it = map.begin(); it != map.end();) {
        // A count of 1 means that only the map holds the animation. The raw pointers from
        // GetAnimation are not counted, so they must not be used after a purge.
        if (it->second != nullptr && it->second.use_count() == 1) {
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace anim
}  // namespace kesto
