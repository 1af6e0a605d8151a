#pragma once
// The effects' answers to the seams the map, the windows and the town screen
// call through: the maker of a town map's effect list (a CFxList over its iso
// renderer), the
// screen particle systems of the windows (by template name) and of the map
// objects' emitter markers (by template index), and the town screen's
// particle pass, its postmen, its minigame givers and hiding of the map's
// effects (it places no island items). They answer through the screen
// particle manager while it exists; the game's session holds them.

namespace game {

class IHomeWorkers;
class IMapEffectsMaker;
class IMapParticleFactory;
class IScreenParticleFactory;
class ITownActors;

IScreenParticleFactory& ActorScreenParticles();
IMapParticleFactory& ActorMapParticles();
ITownActors& ActorTownActors();
IMapEffectsMaker& ActorMapEffectLists();
// The residents of the town's homes (CreateForHome).
IHomeWorkers& ActorHomeWorkers();

}  // namespace game
