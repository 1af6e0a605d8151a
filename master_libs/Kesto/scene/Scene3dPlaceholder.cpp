// Until the scene classes land, the target needs one source; it also keeps
// the declarations compiling.
#include "master_libs/Kesto/scene/Camera.h"
#include "master_libs/Kesto/scene/Renderable.h"
#include "master_libs/Kesto/scene/Scene.h"
#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/scene/AnimatedModel.h"
#include "master_libs/Kesto/scene/Mesh.h"
#include "master_libs/Kesto/scene/MeshInstance.h"
#include "master_libs/Kesto/scene/MeshLODGroup.h"
#include "master_libs/Kesto/scene/Model.h"
#include "master_libs/Kesto/scene/ModelLoader.h"
