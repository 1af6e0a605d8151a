#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "master_libs/Kesto/res/Resource.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using kesto::String;
using kesto::res::Resource;
using kesto::res::ResourceDeleter;
using kesto::stream::IStream;
using kesto::stream::StreamManager;

using kestotest::MemoryFiles;

class Model : public Resource {
public:
    explicit Model(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    Model(const Model& other) : Resource(other), m_destroyed(nullptr) {}
    ~Model() override {
        if (m_destroyed != nullptr) *m_destroyed = true;
    }
    bool Open(IStream* stream) override {
        if (stream == nullptr) return false;
        SetStream(stream);
        return true;
    }
    int Load() override {
        m_loaded = true;
        return 0;
    }
    void Unload() override { m_loaded = false; }

private:
    bool* m_destroyed;
};

// A resource whose Resource part is not at the start of the object.
struct Painting {
    virtual ~Painting() = default;
    int layer = 3;
};
class Sprite : public Painting, public Model {};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"house.mdl", "tree.mdl"}) mainFactory->files[name] = {'a', 'b', 'c'};
        for (const char* name : {"house.mdl", "icon.bsprite"}) packFactory->files[name] = {'x'};
        StreamManager::ResetForTests();
        StreamManager::GetInstance().AddFactory("main", mainFactory);
        StreamManager::GetInstance().AddFactory("pack", packFactory);
    }
    void TearDown() override { StreamManager::ResetForTests(); }
    std::shared_ptr<MemoryFiles> mainFactory = std::make_shared<MemoryFiles>();
    std::shared_ptr<MemoryFiles> packFactory = std::make_shared<MemoryFiles>();
};

TEST_F(ResourceTest, DefaultsToTheEmptyNameAndTheMainGroup) {
    Model m;
    EXPECT_EQ(m.GetResourceName(), String::Empty);
    EXPECT_EQ(m.GetResourceVirtualFolder(), StreamManager::GetMainGroup());
    EXPECT_EQ(m.GetStream(), nullptr);
    EXPECT_FALSE(m.IsLoaded());
}

TEST_F(ResourceTest, CopyKeepsNameFolderAndLoadedFlagButNotTheStream) {
    Model m;
    m.name = "house.mdl";
    m.virtualFolder = "pack";
    IStream* s = StreamManager::GetInstance().Open("pack", "house.mdl");
    ASSERT_TRUE(m.Open(s));
    ASSERT_EQ(m.Load(), 0);
    Model copy(m);
    EXPECT_EQ(copy.GetResourceName(), String("HOUSE.MDL"));
    EXPECT_EQ(copy.GetResourceVirtualFolder(), String("pack"));
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(copy.GetStream(), nullptr);
    StreamManager::GetInstance().Close("pack", s);
}

TEST_F(ResourceTest, DeleterClosesExactlyOneStreamInTheResourcesGroup) {
    bool destroyed = false;
    {
        std::shared_ptr<Model> model(new Model(&destroyed), ResourceDeleter());
        model->name = "tree.mdl";
        ASSERT_TRUE(model->Open(StreamManager::GetInstance().Open(model->virtualFolder, model->name)));
        std::shared_ptr<Model> second = model;
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(mainFactory->closed, 1);
    EXPECT_TRUE(mainFactory->open.empty());
    EXPECT_EQ(packFactory->closed, 0);

    // A resource from another group goes back to that group.
    {
        std::shared_ptr<Sprite> sprite(new Sprite(), ResourceDeleter());
        sprite->virtualFolder = "pack";
        ASSERT_TRUE(sprite->Open(StreamManager::GetInstance().Open("pack", "icon.bsprite")));
    }
    EXPECT_EQ(packFactory->closed, 1);
    EXPECT_EQ(mainFactory->closed, 1);
}

TEST_F(ResourceTest, NothingToCloseMeansNoCall) {
    { std::shared_ptr<Model> empty(static_cast<Model*>(nullptr), ResourceDeleter()); }
    ResourceDeleter()(nullptr);
    bool destroyed = false;
    { std::shared_ptr<Model> streamless(new Model(&destroyed), ResourceDeleter()); }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(mainFactory->closed, 0);
    EXPECT_EQ(packFactory->closed, 0);
}

}  // namespace
