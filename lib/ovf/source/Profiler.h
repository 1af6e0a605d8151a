#pragma once
// Profiler scopes: forwarded to the framework core's profiler when it has one.

namespace ovf {

class Profiler {
public:
    virtual ~Profiler() = default;
    virtual void BeginScope(const char* name) = 0;
    virtual void EndScope() = 0;
};

void ProfilerBegin(const char* name);
void ProfilerEnd();

}  // namespace ovf
