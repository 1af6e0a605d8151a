#pragma once
// Test support: the engine system with a real GLES 2.0 driver on a headless
// context, made the way the shell makes it.

#include <gtest/gtest.h>

#include <string>

#include "master_libs/Kesto/ShellHooks.h"
#include "master_libs/Kesto/System.h"
#include "renderer/GLES20Driver.h"
#include "renderer/GLES20DriverFactory.h"
#include "renderer/testing/GLTestContext.h"
#include "renderer/testing/StubShell.h"

namespace kesto {
namespace video {
namespace test {

class GLES20DriverFixture : public ::testing::Test {
protected:
    // The framebuffer of the context is `width` x `height`.
    void StartDriver(int width, int height) {
        ASSERT_TRUE(m_gl.Create(width, height)) << m_gl.Error();
        m_shell.width = width;
        m_shell.height = height;
        System::SetShell(&m_shell);
        System::SetES2(true);
        System::SetDriverFactory(&GLES20DriverFactory::Instance());
        ASSERT_TRUE(System::Create(false, 0));
        m_driver = static_cast<GLES20Driver*>(System::GetDriver());
        ASSERT_NE(m_driver, nullptr);
    }
    void TearDown() override { System::ResetForTests(); }

    GLTestContext m_gl;
    StubShell m_shell;
    GLES20Driver* m_driver = nullptr;
};

}  // namespace test
}  // namespace video
}  // namespace kesto
