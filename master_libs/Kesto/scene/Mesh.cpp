#include "master_libs/Kesto/scene/Mesh.h"
