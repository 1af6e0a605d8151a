#pragma once
// The fixture of the tests that play through the engine: the engine started
// over a device the test pulls, at the rate the test chooses.

#include <gtest/gtest.h>

#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"

namespace aurik_test {

class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(int outputRate) : device(outputRate) {}

    void SetUp() override {
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(&device);
        ASSERT_TRUE(engine().Initialize());
    }
    void TearDown() override {
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(nullptr);
    }
    aurik::Engine& engine() { return *aurik::Engine::GetInstance(); }

    ManualDevice device;
};

}  // namespace aurik_test
