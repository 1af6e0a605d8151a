#pragma once
// The encounter of an island and the random placement of elements on the
// town map of the island on screen: rolling an encounter into the island's
// tile record, spawning its elements, spawning copies of one template at
// random free places (mode 1: on a ring around the middle, each retry one
// tile closer), and spawning random elements of the template groups 484 to
// 487. Missing templates and empty groups are logged refusals.

class CHexaTileEntity;

namespace game {

class CGameMap;

// Placement modes of SpawnElementsOnMap.
constexpr int kPlaceAnywhere = 0;
constexpr int kPlaceOnRing = 1;
// The template groups of the random elements.
constexpr int kFirstRandomGroup = 484;
constexpr int kRandomGroupCount = 4;

// Empties the tile's encounter and cleared lists and rolls a new encounter
// into them; without any encounter template the tile keeps encounter id 0
// and an empty list (logged).
void RollIslandEncounter(CHexaTileEntity& tile, int playerLevel);
// Removes the encounter elements of the map (templates 448 and 449) and
// spawns one of each element of the island's encounter list.
void SpawnIslandEncounter(CGameMap& map);
// True when every copy was placed or skipped (an element kind no maker
// builds); false when a copy found no place in 10 attempts (the rest are not
// spawned) or the template is unknown or no map template.
bool SpawnElementsOnMap(CGameMap& map, int count, int templateId, int mode);
// `count` elements drawn from the groups; a draw that picks an empty group
// draws a group again among those that have templates.
void SpawnRandomGroupElements(CGameMap& map, int count);

// The game generator's draws as the placement takes them.
// A draw: the low 32 bits of a step, stepping again while the low 31 are all ones.
unsigned DrawRandom();
// (draw & 0xFFFF) / 65536.
float DrawFraction();
// 2 x fraction - 1.
float DrawSignedUnit();

}  // namespace game
