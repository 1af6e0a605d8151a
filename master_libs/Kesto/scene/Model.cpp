#include "master_libs/Kesto/scene/Model.h"
