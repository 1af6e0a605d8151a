#pragma once
// Test support: the engine system with a driver that keeps the matrices it is
// given and can stand for a turned display, and a renderable that logs what
// the scene asks of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/System.h"
#include "master_libs/Scene3D/Renderable.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/testing/FakeDriver.h"

namespace kesto::scene::test {

// Holds the view and projection slots. ApplyOrientation can change what it
// is given in a way the tests can see: the view moves 100 units along x, the
// projection narrows twice horizontally.
class RecordingDriver : public video::test::FakeDriver {
public:
    void ApplyOrientation(int kind, core::Matrix4& m) override {
        orientationKinds.push_back(kind);
        if (kind == 1 && adjustView) m[12] += 100.0f;
        if (kind == 2 && adjustProjection) m[0] *= 2.0f;
    }
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int o) override { orientation = o; }
    void SetMatrix(int slot, const core::Matrix4* m) override {
        slots[slot] = m != nullptr ? *m : core::Matrix4();
        setSlots.push_back(slot);
    }
    const core::Matrix4* GetMatrix(int slot) override { return &slots[slot]; }

    int orientation = 0;
    bool adjustView = false;
    bool adjustProjection = false;
    core::Matrix4 slots[11];
    std::vector<int> setSlots;
    std::vector<int> orientationKinds;
};

class RecordingDriverFactory : public DriverFactory {
public:
    video::Driver* CreateDriver(const String&, int, int) override { return new RecordingDriver(); }
    void ReleaseFrameResources(video::Driver*) override {}
    void DestroyDriver(video::Driver* driver) override { delete driver; }
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        System::SetES2(true);
        System::SetDriverFactory(&m_factory);
        ASSERT_TRUE(System::Create(false, 0));
        driver = static_cast<RecordingDriver*>(System::GetDriver());
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override {
        Scene::current = nullptr;
        System::ResetForTests();
    }

    RecordingDriver* driver = nullptr;

private:
    RecordingDriverFactory m_factory;
};

// Appends "<name> update", "<name> lod" and "<name> render" to a shared log.
class LoggingRenderable : public Renderable {
public:
    LoggingRenderable(std::string name, std::vector<std::string>* log)
        : m_name(std::move(name)), m_log(log) {}
    LoggingRenderable(const LoggingRenderable& other) = default;

    Renderable* Clone() const override { return new LoggingRenderable(*this); }
    bool Update() override {
        m_log->push_back(m_name + " update");
        return updateResult;
    }
    void UpdateLOD() override { m_log->push_back(m_name + " lod"); }
    void Render() override {
        m_log->push_back(m_name + " render");
        if (appendOnRender != nullptr) {
            Scene::current->renderLists[0].push_back(appendOnRender);
            appendOnRender = nullptr;
        }
    }

    bool updateResult = true;
    // Added to layer 0 of the current scene at the first Render.
    Renderable* appendOnRender = nullptr;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

}  // namespace kesto::scene::test
