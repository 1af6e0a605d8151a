#pragma once
// game::DLC::InstallManager: the content-pack installer. Its downloading and
// installing come with the online layer; here it exists beside the pack
// manager, made and deleted with it.

#include "master_libs/Kesto/core/Singleton.h"

namespace game {
namespace DLC {

class InstallManager : public Singleton<InstallManager> {};

}  // namespace DLC
}  // namespace game
