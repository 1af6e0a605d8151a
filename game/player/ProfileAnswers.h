#pragma once
// The player profile's answers to the session's contracts. The profile is
// made and remade as saves load while the session lives on: each answer here
// lives as long as the program and forwards to the profile that exists now
// (CPlayer::GetInstance()), or to the contract's null form when none does.

namespace game {

class IItemDrops;
class INameFilter;
class IPlayerQueries;
class IPurse;
class ITownPlayer;

const IPlayerQueries& ProfileQueries();
IPurse& ProfilePurse();
ITownPlayer& ProfileTownPlayer();
// The name filter the profile makes (CProfanityFilter); no word is listed
// while none exists.
const INameFilter& ProfileNameFilter();

// The item drops picked from the item tables (nothing is picked while they
// are not loaded); they need no profile.
IItemDrops& TableItemDrops();

}  // namespace game
