#include "master_libs/Kesto/scene/ModelLoader.h"
