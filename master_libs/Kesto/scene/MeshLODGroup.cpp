#include "master_libs/Kesto/scene/MeshLODGroup.h"
