#include "engine/asset/DataAsset.h"

#include <gtest/gtest.h>

#include "engine/core/Player.h"

namespace engine {
namespace {

// A small data asset: a stored list beside an editable sum, rebuilt after a load.
class Probe : public DataAsset {
public:
    float speed = 1;
    int64_t stamp = 0;
    bool flag = false;
    std::vector<float> keys;
    std::vector<Vector3> points;
    std::vector<Quaternion> turns;
    float sum = 0;  // the editable form
    int beforeSave = 0, afterLoad = 0;

    void OnBeforeSerialize() override {
        ++beforeSave;
        keys = {sum};
    }
    void OnAfterDeserialize() override {
        ++afterLoad;
        sum = 0;
        for (float k : keys) sum += k;
    }
    void WriteFields(DataWriter& out) const override {
        out.Float("speed", speed);
        out.Int64("stamp", stamp);
        out.Bool("flag", flag);
        DataWriter c = out.Child("lists");
        c.FloatList("keys", keys);
        c.Vector3List("points", points);
        c.QuaternionList("turns", turns);
    }
    void ReadFields(const DataReader& in) override {
        auto s = in.Float("speed");
        auto st = in.Int64("stamp");
        auto f = in.Bool("flag");
        std::optional<std::vector<float>> k;
        std::optional<std::vector<Vector3>> p;
        std::optional<std::vector<Quaternion>> q;
        if (auto c = in.Child("lists")) {
            k = c->FloatList("keys");
            p = c->Vector3List("points");
            q = c->QuaternionList("turns");
        }
        if (!in.ok()) return;
        if (s) speed = *s;
        if (st) stamp = *st;
        if (f) flag = *f;
        if (k) keys = *k;
        if (p) points = *p;
        if (q) turns = *q;
    }
};

class DataAssetTest : public ::testing::Test {
protected:
    void SetUp() override { Player::Reset(); }
    void TearDown() override { Player::Reset(); }
};

TEST_F(DataAssetTest, SaveCallsBeforeSaveAndLoadRebuildsAfter) {
    auto a = Object::Create<Probe>();
    a->speed = 0.1f;
    a->stamp = -1234567890123LL;
    a->flag = true;
    a->sum = 2.5f;
    a->points = {{1, 2, 3}};
    a->turns = {{0, 0, 0.6f, 0.8f}};
    std::string text = DataAssetSerializer::Save(*a);
    EXPECT_EQ(a->beforeSave, 1);

    auto b = Object::Create<Probe>();
    EXPECT_EQ(DataAssetSerializer::Load(*b, text), "");
    EXPECT_EQ(b->afterLoad, 1);
    EXPECT_EQ(b->speed, 0.1f);  // single precision survives the text exactly
    EXPECT_EQ(b->stamp, -1234567890123LL);
    EXPECT_TRUE(b->flag);
    EXPECT_EQ(b->sum, 2.5f);
    ASSERT_EQ(b->points.size(), 1u);
    EXPECT_EQ(b->points[0], Vector3(1, 2, 3));
    ASSERT_EQ(b->turns.size(), 1u);
    EXPECT_EQ(b->turns[0], Quaternion(0, 0, 0.6f, 0.8f));
}

TEST_F(DataAssetTest, BadTextIsRefusedWithItsReasonAndTheAssetKeepsWhatItHad) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"speed\": 2", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{\"speed\": \"fast\"}", "field 'speed': expected a number"},
        {"{\"stamp\": 1.5}", "field 'stamp': expected an integer"},
        {"{\"stamp\": 18446744073709551615}", "field 'stamp': expected a signed 64-bit integer"},
        {"{\"flag\": 1}", "field 'flag': expected true or false"},
        {"{\"lists\": 3}", "field 'lists': expected a record"},
        {"{\"speed\": 5, \"lists\": {\"keys\": [1, \"x\"]}}", "field 'keys': expected a list of numbers"},
        {"{\"lists\": {\"points\": [[1, 2]]}}", "field 'points': expected a list of [x, y, z]"},
        {"{\"lists\": {\"turns\": [[1, 2, 3, \"w\"]]}}", "field 'turns': expected a list of [x, y, z, w]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto a = Object::Create<Probe>();
        a->speed = 7;
        a->keys = {1, 2};
        std::string error = DataAssetSerializer::Load(*a, c.text);
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(a->speed, 7.0f);
        EXPECT_EQ(a->keys.size(), 2u);
        EXPECT_EQ(a->afterLoad, 0);
    }
    // Missing fields keep the asset's own values.
    auto a = Object::Create<Probe>();
    a->speed = 7;
    EXPECT_EQ(DataAssetSerializer::Load(*a, "{\"flag\": true, \"speed\": null}"), "");
    EXPECT_EQ(a->speed, 7.0f);
    EXPECT_TRUE(a->flag);
}

}  // namespace
}  // namespace engine
