#include "engine/core/Object.h"

#include <gtest/gtest.h>

#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::EngineTest;

struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    std::string id;
    void Note(const char* what) {
        if (log) log->push_back(id + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class ObjectTest : public EngineTest {};

TEST_F(ObjectTest, SmokeCreateAndStep) {
    std::vector<std::string> log;
    auto go = GameObject::Create("a");
    auto r = go->AddComponent<Recorder>();
    r->log = &log;
    r->id = "r";
    player().Step(0.1);
    EXPECT_FALSE(log.empty());
    Object::Destroy(go);
    player().Step(0.1);
    EXPECT_FALSE(r);
    EXPECT_FALSE(go);
}

}  // namespace
}  // namespace engine
