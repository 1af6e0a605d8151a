/*
 * Checks how the process-wide model loader caches files and accounts for the clones it hands out,
 * against two in-memory stream groups that count lookups and closes. A load asks the named group
 * for a stream, builds a prototype that keeps that stream, and returns a clone; another load of
 * the name is answered from the cache, failures included. Clones go back through RemoveInstance(),
 * and the last one takes the prototype with it. The loader and the stream manager outlive a test,
 * so the fixture empties both before and after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/ModelLoader.h"
#include "master_libs/Scene3D/tests/ModelTestFiles.h"

namespace {

using kesto::String;
using kesto::core::Vector3f;
using kesto::scene::AnimatedModel;
using kesto::scene::Model;
using kesto::scene::ModelLoader;
using kesto::stream::StreamManager;
using kestotest::MemoryFiles;
using modeltest::NodeSpec;

// Two nodes, the brim one unit above the root, and two levels of detail. The tests compare against
// these numbers.
std::vector<uint8_t> Hat() {
    return modeltest::NodesModel({NodeSpec{"Root"}, NodeSpec{"Brim", 0, Vector3f(0, 1, 0)}}, 2);
}

// Registers "main" and "pets" as separate groups, so a test can tell which one was asked and which
// one got its stream back.
class ModelLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        StreamManager::ResetForTests();
        StreamManager::GetInstance().AddFactory("main", files);
        StreamManager::GetInstance().AddFactory("pets", petFiles);
        files->files["hat.model"] = Hat();
        // A well-formed hierarchy with file version 99, so the version is the reason it fails.
        files->files["old.model"] = modeltest::NodesModel({NodeSpec{"Root"}}, 1, 99);
        petFiles->files["broken.model"] = modeltest::NodesModel({NodeSpec{"Root", 0}});  // its own parent
        loader->Clear();
    }
    void TearDown() override {
        // Prototypes keep their streams until the cache is cleared, so this has to precede the
        // checks.
        loader->Clear();
        // Every stream the loader opened went back to its group.
        EXPECT_TRUE(files->open.empty());
        EXPECT_TRUE(petFiles->open.empty());
        StreamManager::ResetForTests();
    }

    // The loader is a borrowed singleton. The file groups are shared with the stream manager,
    // which lets the tests read their counters and add files later.
    ModelLoader* loader = ModelLoader::GetInstance();
    std::shared_ptr<MemoryFiles> files = std::make_shared<MemoryFiles>();
    std::shared_ptr<MemoryFiles> petFiles = std::make_shared<MemoryFiles>();
};

// Separates what clones share from what they own: one lookup and one set of biped flags, but
// separate nodes.
TEST_F(ModelLoaderTest, ReadsAFileOnceAndHandsOutClones) {
    EXPECT_EQ(ModelLoader::GetInstance(), loader);
    AnimatedModel* first = loader->Load("hat.model", "main");
    ASSERT_NE(first, nullptr);
    AnimatedModel* second = loader->Load("HAT.Model", "main");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(files->asked, 1);
    EXPECT_EQ(loader->GetInstanceCount(), 2u);
    EXPECT_TRUE(loader->IsCached("Hat.model"));
    // The prototype keeps its stream; clones have none.
    EXPECT_EQ(files->open.size(), 1u);
    EXPECT_EQ(first->GetStream(), nullptr);

    EXPECT_EQ(first->name, String("hat.model"));
    EXPECT_EQ(first->virtualFolder, String("main"));
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(first->lodCount, 2);
    ASSERT_NE(first->FindNode("brim"), nullptr);
    EXPECT_NE(first->FindNode("brim"), second->FindNode("brim"));
    EXPECT_NE(first->GetBipedFlags(), nullptr);
    EXPECT_EQ(first->GetBipedFlags(), second->GetBipedFlags());
    // Each clone moves alone.
    first->GetRoot()->SetPosition(Vector3f(5, 0, 0));
    // Absolute positions change on the node pass, not when a position is set. The root at (5, 0,
    // 0) plus the brim's (0, 1, 0) gives (5, 1, 0).
    first->UpdateNodes();
    EXPECT_EQ(first->FindNode("brim")->GetAbsolutePosition(), Vector3f(5, 1, 0));
    EXPECT_EQ(second->FindNode("brim")->GetAbsolutePosition(), Vector3f(0, 1, 0));
}

TEST_F(ModelLoaderTest, TheLastCloneGivenBackClearsTheCache) {
    AnimatedModel* first = loader->Load("hat.model", "main");
    AnimatedModel* second = loader->Load("hat.model", "main");
    ASSERT_TRUE(first != nullptr && second != nullptr);

    // Neither null nor a model the loader did not hand out may lower the count. The stranger lives
    // on the stack, so the loader must not delete it either.
    loader->RemoveInstance(nullptr);
    Model stranger;
    loader->RemoveInstance(&stranger);
    EXPECT_EQ(loader->GetInstanceCount(), 2u);

    loader->RemoveInstance(first);
    EXPECT_EQ(loader->GetInstanceCount(), 1u);
    EXPECT_TRUE(loader->IsCached("hat.model"));
    // One clone is still out, so the prototype and its stream stay.
    EXPECT_EQ(files->closed, 0);

    loader->RemoveInstance(second);
    EXPECT_EQ(loader->GetInstanceCount(), 0u);
    EXPECT_FALSE(loader->IsCached("hat.model"));
    // The prototype went with its stream.
    EXPECT_EQ(files->closed, 1);
    EXPECT_TRUE(files->open.empty());

    // The next load reads the file again.
    ASSERT_NE(loader->Load("hat.model", "main"), nullptr);
    EXPECT_EQ(files->asked, 2);

    // With the list already empty, giving back anything clears the cache.
    loader->Clear();
    // A failed load caches the name without creating an instance. The count is therefore zero
    // here, unlike above, where the same stranger left the cache alone.
    loader->Load("missing.model", "main");
    EXPECT_TRUE(loader->IsCached("missing.model"));
    loader->RemoveInstance(&stranger);
    EXPECT_FALSE(loader->IsCached("missing.model"));
}

TEST_F(ModelLoaderTest, FailedNamesAreRememberedUntilTheCacheClears) {
    struct Case {
        const char* name;
        const char* folder;
    } cases[] = {
        {"missing.model", "main"},  // no such file
        {"old.model", "main"},      // version 99
        {"broken.model", "pets"},   // a node that is its own parent
        {"hat.model", "pets"},      // not in that group
    };
    // Loads each name twice: the first may ask a group, the second must not. The lookups of both
    // groups are added up so that asking the wrong one would show too. Clearing at the end gives
    // the next case an empty cache.
    for (const Case& c : cases) {
        EXPECT_EQ(loader->Load(c.name, c.folder), nullptr) << c.name;
        const int asked = files->asked + petFiles->asked;
        EXPECT_EQ(loader->Load(c.name, c.folder), nullptr) << c.name;
        EXPECT_EQ(files->asked + petFiles->asked, asked) << c.name << " was looked up again";
        EXPECT_TRUE(loader->IsCached(c.name)) << c.name;
        loader->Clear();
    }
    // Failed models handed their streams back to the groups they came from.
    EXPECT_EQ(files->closed, 1);
    EXPECT_EQ(petFiles->closed, 1);
    EXPECT_EQ(loader->GetInstanceCount(), 0u);

    const int asked = files->asked;
    // An empty name is turned down before a group is asked.
    EXPECT_EQ(loader->Load("", "main"), nullptr);
    EXPECT_EQ(loader->Load(String(), "main"), nullptr);
    EXPECT_EQ(files->asked, asked);

    // After the cache is cleared the name is tried again.
    files->files["missing.model"] = Hat();
    EXPECT_NE(loader->Load("missing.model", "main"), nullptr);
}

}  // namespace
