#pragma once
// The application the executable runs until the game object exists: it
// keeps its clock, shows its (black) frame every refresh and brackets an
// empty drawing with the driver's frame, and does nothing else.

#include "master_libs/Kesto/NullApplication.h"

namespace app {

class EmptyApplication : public kesto::NullApplication {
public:
    void Frame() override;
    bool GetReservedSupport() override { return true; }
};

}  // namespace app
