// Tests of the raised engine messages: who receives them (receiving components of an active object
// whose Awake ran, disabled ones included, in component order), the guard around each call, and
// message names.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Events.h"
#include "engine/core/tests/EngineTestSupport.h"

namespace engine {
namespace {

using test::NoteCall;

class Listener : public Component, public EventReceiver {
public:
    explicit Listener(std::string tag = "l", bool fail = false) : tag_(std::move(tag)), fail_(fail) {}
    void OnTriggerEnter(const Ref<Collider>& other) override {
        if (fail_) throw std::runtime_error("net torn");
        NoteCall(tag_ + ":trigger:" + (other ? other->name() : "null"));
    }
    void OnJointBreak(float force) override {
        NoteCall(tag_ + ":joint:" + std::to_string(static_cast<int>(force)));
    }
    void OnMessage(Message m) override { NoteCall(tag_ + ":" + MessageName(m)); }

private:
    std::string tag_;
    bool fail_;
};

class EventsTest : public test::CallLogTest {};

TEST_F(EventsTest, ReceiversOfAnActiveObjectGetTheMessageInComponentOrder) {
    Ref<GameObject> go = GameObject::Create("boat");
    go->AddComponent<Collider>();  // not a receiver: skipped
    Ref<Listener> a = go->AddComponent<Listener>("a");
    Ref<Listener> b = go->AddComponent<Listener>("b");
    Ref<Collider> rock = GameObject::Create("rock")->AddComponent<Collider>();
    b->SetEnabled(false);  // disabled components still receive messages
    Events::RaiseTriggerEnter(go, rock);
    Events::RaiseJointBreak(go, 30.0f);
    Events::Raise(go, Message::OnPreRender);
    EXPECT_EQ(log, (std::vector<std::string>{"a:trigger:rock", "b:trigger:rock", "a:joint:30", "b:joint:30",
                                             "a:OnPreRender", "b:OnPreRender"}));
}

TEST_F(EventsTest, InactiveNotAwokenDestroyedAndNullObjectsReceiveNothing) {
    Ref<GameObject> sleeping = GameObject::Create("sleeping");
    sleeping->SetActive(false);
    sleeping->AddComponent<Listener>("never-awoken");
    Ref<GameObject> parked = GameObject::Create("parked");
    parked->AddComponent<Listener>("parked");
    parked->SetActive(false);
    Ref<GameObject> gone = GameObject::Create("gone");
    gone->AddComponent<Listener>("gone");
    Object::DestroyImmediate(gone);
    for (const Ref<GameObject>& go : {sleeping, parked, gone, Ref<GameObject>{}}) {
        Events::Raise(go, Message::OnWillRenderObject);
        Events::RaiseJointBreak(go, 1.0f);
    }
    EXPECT_TRUE(log.empty());
    sleeping->SetActive(true);  // Awake runs now, so the messages arrive
    Events::Raise(sleeping, Message::Reset);
    EXPECT_EQ(log, std::vector<std::string>{"never-awoken:Reset"});
}

TEST_F(EventsTest, AFailingReceiverIsLoggedAndTheNextOneRuns) {
    test::LogCatcher catcher;
    Ref<GameObject> go = GameObject::Create("boat");
    go->AddComponent<Listener>("bad", true);
    go->AddComponent<Listener>("good");
    Events::RaiseTriggerEnter(go, Ref<Collider>{});
    EXPECT_EQ(log, std::vector<std::string>{"good:trigger:null"});
    EXPECT_EQ(catcher.Count(LogType::Exception), 1u);
    EXPECT_TRUE(catcher.Contains("net torn"));
    EXPECT_TRUE(catcher.Contains("OnTriggerEnter"));
}

TEST_F(EventsTest, MessageNamesAreTheCallbackNames) {
    EXPECT_STREQ(MessageName(Message::OnAnimatorIK), "OnAnimatorIK");
    EXPECT_STREQ(MessageName(Message::OnParticleUpdateJobScheduled), "OnParticleUpdateJobScheduled");
    EXPECT_STREQ(MessageName(Message::Reset), "Reset");
    EXPECT_STREQ(MessageName(static_cast<Message>(kMessageCount)), "");
}

}  // namespace
}  // namespace engine
