// Global objects and their registry: creation once with Init, Release, and the registry's
// Release of global and scene objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "sdk/global_object.h"

namespace {

// At namespace scope because the constructor and Init run inside Instance(), where no fixture can
// be handed to them.
std::vector<std::string> journal;

class Settings : public GlobalObject<Settings> {
 public:
  void Init() override {
    journal.push_back("Init");
    // Init runs after the instance is stored: an access from inside it finds this object.
    sameInsideInit = Instance() == this;
  }
  void Release() override {
    journal.push_back("Release Settings");
    // The base version must still run: it forgets the stored instance, so that the next Instance()
    // makes a new object.
    GlobalObject<Settings>::Release();
  }
  bool sameInsideInit = false;

 private:
  // The base class creates the object and needs access to the private constructor.
  friend class GlobalObject<Settings>;
  Settings() { journal.push_back("construct"); }
};

class Audio : public GlobalObject<Audio> {
 public:
  void Release() override {
    journal.push_back("Release Audio");
    GlobalObject<Audio>::Release();
  }
};

struct GlobalObjectTest : ::testing::Test {
  void SetUp() override {
    // Release comes before the clear, because releasing objects left by an earlier test writes to
    // the journal too.
    GlobalObjectManager::Release();
    journal.clear();
  }
  void TearDown() override { GlobalObjectManager::Release(); }
};

TEST_F(GlobalObjectTest, TheFirstAccessMakesOneObjectAndInitsItOnce) {
  Settings* s = Settings::Instance();
  EXPECT_EQ(Settings::Instance(), s);
  EXPECT_TRUE(s->sameInsideInit);
  EXPECT_EQ(journal, (std::vector<std::string>{"construct", "Init"}));
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 1u);
}

TEST_F(GlobalObjectTest, ReleaseCallsEveryRetainedObjectInOrderThenForgetsThem) {
  Settings::Instance();
  Audio::Instance();
  // Drops the lines from creation, so that only those of the release are compared.
  journal.clear();
  GlobalObjectManager::Release();
  // Objects are released in the order they were first accessed.
  EXPECT_EQ(journal, (std::vector<std::string>{"Release Settings", "Release Audio"}));
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 0u);
  journal.clear();
  Settings::Instance();  // released, so made anew
  EXPECT_EQ(journal, (std::vector<std::string>{"construct", "Init"}));
}

TEST_F(GlobalObjectTest, RetainKeepsDuplicates) {
  // The registry already retains this object from Instance(). The empty deleter keeps the second
  // pointer from destroying it again.
  auto audio = std::shared_ptr<Audio>(Audio::Instance(), [](Audio*) {});  // not owning
  GlobalObjectManager::Retain(audio);
  journal.clear();
  GlobalObjectManager::Release();
  // One object, two entries: Release is called once for each entry, so it has to stand being
  // called twice.
  EXPECT_EQ(journal, (std::vector<std::string>{"Release Audio", "Release Audio"}));
}

TEST_F(GlobalObjectTest, ReleaseWithNothingRetainedDoesNothing) {
  GlobalObjectManager::Release();
  GlobalObjectManager::ResourcesCleanUp();
  EXPECT_EQ(GlobalObjectManager::RetainedGlobalObjectCount(), 0u);
  EXPECT_EQ(GlobalObjectManager::RetainedSceneObjectCount(), 0u);
  EXPECT_TRUE(journal.empty());
}

TEST_F(GlobalObjectTest, ReleaseDestroysRetainedSceneObjectsThatStillExist) {
  {
    engine::World gone;
    // This object ends with its world, yet its entry stays and is counted below. Release has to
    // pass over it and still reach "Kept".
    GlobalObjectManager::Retain(gone.CreateObject("FromAnEndedWorld"));
  }
  engine::World world;
  auto& kept = world.CreateObject("Kept");
  GlobalObjectManager::Retain(kept);
  EXPECT_EQ(GlobalObjectManager::RetainedSceneObjectCount(), 2u);
  GlobalObjectManager::Release();
  // Release only marks the object for destruction; the world removes it during the next tick.
  EXPECT_TRUE(kept.isDestroying());
  world.Tick(1.f / 60);
  EXPECT_EQ(world.Find("Kept"), nullptr);
  EXPECT_EQ(GlobalObjectManager::RetainedSceneObjectCount(), 0u);
}

}  // namespace
