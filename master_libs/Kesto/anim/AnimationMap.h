#pragma once
// The process-wide registry of animations by name: each file is loaded once
// and shared. A name whose file cannot be opened or read is remembered as
// missing and not tried again until the map is cleared.

#include <memory>
#include <unordered_map>

#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace anim {

class Animation;

// Letter case is ignored in names. An entry holding nothing marks a missing name.
using AnimationMap = std::unordered_map<String, std::shared_ptr<Animation>>;

// The map, made on the first call and never destroyed.
AnimationMap& GetAnimationMap();

// The named animation from the stream manager's main group; null for an empty
// or missing name.
Animation* GetAnimation(AnimationMap& map, const String& name);
// The same from `group`, which becomes the animation's virtual folder.
Animation* GetAnimation(AnimationMap& map, const String& name, const String& group);

// Frees the keyframes of every animation; they load again on the next sampling.
void UnloadAnimations(AnimationMap& map);
// Forgets every entry; animations nothing else shares are destroyed and their
// streams go back to the stream manager. No model may still use them.
void ClearAnimationMap(AnimationMap& map);
// Forgets the animations nothing but the map holds (a holder that keeps an
// animation across a purge shares its entry); missing names stay remembered.
void PurgeUnusedAnimations(AnimationMap& map);

}  // namespace anim
}  // namespace kesto
