/*
 * Keeps a process-wide pointer to the screenshot object constructed last; a static default
 * registers itself at startup.
 */
#include "lib/ovf/source/FunctionalTest.h"

namespace ovf {
namespace FunctionalTest {

TakeScreenshot* TakeScreenshot::s_instance = nullptr;

namespace {
TakeScreenshot g_screenshot;
}  // namespace

TakeScreenshot::TakeScreenshot() {
    s_instance = this;
}

TakeScreenshot::~TakeScreenshot() {
    // Destroying a replaced object leaves its successor registered.
    if (s_instance == this) s_instance = nullptr;
}

TakeScreenshot* TakeScreenshot::GetInstance() {
    return s_instance;
}

}  // namespace FunctionalTest
}  // namespace ovf
