#pragma once
// What a script acts in, as its owner keeps it: the scene file's current
// namespace. The script host reads the scope when a script starts and puts it
// back around each resume, so a paused script goes on where it began.

#include "master_libs/Kesto/core/String.h"

namespace tamsa {

class ScriptScope {
public:
    virtual ~ScriptScope() = default;
    virtual kesto::String GetScriptScope() const = 0;
    virtual void SetScriptScope(const kesto::String& scope) = 0;
};

}  // namespace tamsa
