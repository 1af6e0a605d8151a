#include "master_libs/Kesto/res/Resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "master_libs/Kesto/stream/IStreamFactory.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace {

using kesto::String;
using kesto::res::Resource;
using kesto::res::ResourceDeleter;
using kesto::stream::IStream;
using kesto::stream::StreamManager;

// Serves every name as a small memory stream and counts what comes back.
class CountingFactory : public kesto::stream::IStreamFactory {
public:
    IStream* Open(const String& name) override {
        auto* s = new kesto::stream::MemoryStream("abc", 3, name);
        made.push_back(s);
        return s;
    }
    bool Close(IStream* stream) override {
        for (auto it = made.begin(); it != made.end(); ++it) {
            if (*it == stream) {
                made.erase(it);
                delete stream;
                ++closed;
                return true;
            }
        }
        return false;
    }
    void Refresh() override {}
    void GetFileList(std::vector<kesto::ci_string>&, const kesto::ci_string&) override {}
    uint32_t GetFileCount() override { return 0; }
    kesto::ci_string GetPath() const override { return ""; }
    kesto::ci_string GetExtension() const override { return "*"; }
    bool HasFile(const String&) override { return true; }

    std::vector<IStream*> made;
    int closed = 0;
};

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
        StreamManager::Reset();
        StreamManager::GetInstance().AddFactory("main", mainFactory);
        StreamManager::GetInstance().AddFactory("pack", packFactory);
    }
    void TearDown() override { StreamManager::Reset(); }
    std::shared_ptr<CountingFactory> mainFactory = std::make_shared<CountingFactory>();
    std::shared_ptr<CountingFactory> packFactory = std::make_shared<CountingFactory>();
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
    EXPECT_TRUE(mainFactory->made.empty());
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
