#pragma once
// The functional-test screenshot hook: one process-wide object that exists
// for the whole run. On this platform taking a screenshot does nothing; a
// host that can capture frames replaces the instance.

namespace ovf {
namespace FunctionalTest {

class TakeScreenshot {
public:
    TakeScreenshot();
    virtual void Take() {}
    // Clears the instance pointer.
    virtual ~TakeScreenshot();

    static TakeScreenshot* GetInstance();

private:
    static TakeScreenshot* s_instance;
};

}  // namespace FunctionalTest
}  // namespace ovf
