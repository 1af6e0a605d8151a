#include "master_libs/Kesto/scene/MeshInstance.h"
