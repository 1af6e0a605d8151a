#include "master_libs/Kesto/scene/AnimatedModel.h"
