// Tests of host classes under CS with a real Lua 5.4: static functions and properties, instances as
// userdata with methods and properties, out-parameters, 64-bit integers, errors across the C
// boundary, inheritance and attached peer tables.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "engine/lua/Lua.h"

using namespace engine::lua;

namespace {

struct TestCache {
    static inline std::map<std::string, bool> values;
    static inline int64_t version = 0;
    static void SetValue(const std::string& key, bool v) { values[key] = v; }
    static bool TryGetValue(const std::string& key, Out<bool>& v) {
        auto it = values.find(key);
        if (it == values.end()) return false;
        v.value = it->second;
        return true;
    }
    static int Count() { return static_cast<int>(values.size()); }
};

struct Counter {
    int64_t value = 0;
    std::string label = "counter";
    int64_t Add(int64_t d) { return value += d; }
    void Split(int64_t by, Out<int64_t>& quotient, Out<int64_t>& remainder) const {
        if (by == 0) throw std::invalid_argument("division by zero");
        quotient.value = value / by;
        remainder.value = value % by;
    }
};

struct Animal {
    virtual ~Animal() = default;
    virtual std::string Speak() const { return "..."; }
    std::string name = "animal";
};
struct Dog : Animal {
    std::string Speak() const override { return "woof"; }
    int Fetch() const { return 3; }
};

int g_rawCalls = 0;

void RegisterTestClasses(Registry& r) {
    r.Class<TestCache>("TestCache")
        .Function("SetValue", &TestCache::SetValue)
        .Function("TryGetValue", &TestCache::TryGetValue)
        .Property("Count", &TestCache::Count)
        .Variable("Version", &TestCache::version)
        .Function("Throw", [](const std::string& what) -> int { throw std::runtime_error(what); })
        .RawFunction("Raw", [](lua_State* L) -> int {
            ++g_rawCalls;
            lua_pushinteger(L, lua_gettop(L));
            return 1;
        });
    r.Class<Counter>("Test.Counter")
        .Function("New", [](int64_t start) {
            auto c = std::make_shared<Counter>();
            c->value = start;
            return c;
        })
        .Function("Twice", [](Counter& c) { return c.value * 2; })
        .Method("Add", &Counter::Add)
        .Method("Split", &Counter::Split)
        .Field("value", &Counter::value)
        .InstanceProperty("label", [](const Counter& c) { return c.label; });
    r.Class<Animal>("Test.Animal").Method("Speak", &Animal::Speak).Field("name", &Animal::name);
    r.Class<Dog>("Test.Dog").Base<Animal>().Method("Fetch", &Dog::Fetch);
    r.Class<void>("Test.Zoo")
        .Function("MakeDog", [] { return std::shared_ptr<Animal>(std::make_shared<Dog>()); })
        .Function("NameOf", [](const Animal* a) { return a ? a->name : std::string("none"); });
}

class LuaClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestCache::values.clear();
        TestCache::version = 0;
    }
    template <class T>
    T Eval(const std::string& code) {
        auto r = lua.DoString("return " + code, "eval");
        if (r.empty()) return T{};
        lua_State* L = lua.L();
        r[0].Push(L);
        T v = Get<T>(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string ErrorOf(const std::string& code) {
        try {
            lua.DoString(code, "err");
        } catch (const LuaError& e) {
            return e.message();
        }
        return "(no error)";
    }
    LuaState lua;  // members are built before SetUp runs: the registration below ran first
};

const bool kRegistered = (Registry::Global().Add(&RegisterTestClasses), true);

TEST_F(LuaClassTest, StaticFunctionsAndPropertiesUnderCS) {
    lua.DoString("CS.TestCache.SetValue('k', true) CS.TestCache.SetValue('j', false)", "set");
    EXPECT_TRUE(TestCache::values.at("k"));
    EXPECT_EQ(Eval<int>("CS.TestCache.Count"), 2);
    lua.DoString("CS.TestCache.Version = 9007199254740993", "ver");
    EXPECT_EQ(TestCache::version, 9007199254740993);
    EXPECT_EQ(Eval<int64_t>("CS.TestCache.Version + 1"), 9007199254740994);
    EXPECT_EQ(Eval<int>("CS.TestCache.Raw(1, 2, 3)"), 3);
    EXPECT_NE(ErrorOf("CS.TestCache.Count = 3").find("no such writable static property"), std::string::npos);
    EXPECT_EQ(Eval<std::optional<int>>("CS.TestCache.NoSuchThing"), std::nullopt);
}

TEST_F(LuaClassTest, OutParametersComeBackAsExtraResults) {
    TestCache::values["k"] = true;
    lua.DoString("ok1, v1 = CS.TestCache.TryGetValue('k') ok2, v2 = CS.TestCache.TryGetValue('none')", "out");
    LuaTable g = lua.Globals();
    EXPECT_TRUE(g.Get<bool>("ok1"));
    EXPECT_TRUE(g.Get<bool>("v1"));
    EXPECT_FALSE(g.Get<bool>("ok2"));
    EXPECT_FALSE(g.Get<bool>("v2"));
    lua.DoString("c = CS.Test.Counter.New(17) q, r = c:Split(5)", "split");
    EXPECT_EQ(g.Get<int>("q"), 3);
    EXPECT_EQ(g.Get<int>("r"), 2);
}

TEST_F(LuaClassTest, InstancesAsUserdataWithMethodsAndProperties) {
    lua.DoString("c = CS.Test.Counter.New(9007199254740990) c:Add(3) c.value = c.value + 1", "inst");
    EXPECT_EQ(Eval<int64_t>("c.value"), 9007199254740994);
    EXPECT_EQ(Eval<std::string>("c.label"), "counter");
    EXPECT_EQ(Eval<int64_t>("CS.Test.Counter.Twice(c)"), 2 * 9007199254740994);
    EXPECT_EQ(Eval<std::string>("binding.typename(c)"), "Test.Counter");
    auto held = Eval<std::shared_ptr<Counter>>("c");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value, 9007199254740994);
    EXPECT_TRUE(Eval<bool>("c == c"));
    // The same object pushed twice is the same userdata.
    lua.Globals().Set("again", held);
    EXPECT_TRUE(Eval<bool>("rawequal(again, c)"));
}

TEST_F(LuaClassTest, HostErrorsBecomeCatchableLuaErrors) {
    EXPECT_NE(ErrorOf("CS.TestCache.Throw('broken pipe')").find("broken pipe"), std::string::npos);
    EXPECT_NE(ErrorOf("c = CS.Test.Counter.New(1) c:Split(0)").find("division by zero"), std::string::npos);
    std::string bad = ErrorOf("CS.TestCache.SetValue({}, true)");
    EXPECT_NE(bad.find("bad argument #1 to 'TestCache.SetValue' (string expected, got table)"), std::string::npos)
        << bad;
    std::string self = ErrorOf("c = CS.Test.Counter.New(1) c.Add({}, 1)");
    EXPECT_NE(self.find("bad self for 'Test.Counter:Add'"), std::string::npos) << self;
    std::string arg = ErrorOf("c = CS.Test.Counter.New(1) c:Add('x')");
    EXPECT_NE(arg.find("bad argument #1 to 'Test.Counter:Add' (integer expected, got string)"), std::string::npos)
        << arg;
    EXPECT_NE(ErrorOf("c = CS.Test.Counter.New(1) c:Add(1.5)").find("no integer representation"),
              std::string::npos);
    EXPECT_NE(ErrorOf("c = CS.Test.Counter.New(1) c.label = 'x'").find("no such writable property"),
              std::string::npos);
    // pcall in Lua sees the message; the state stays usable.
    EXPECT_TRUE(Eval<bool>("not pcall(CS.TestCache.Throw, 'x')"));
    EXPECT_EQ(Eval<int>("1 + 1"), 2);
}

TEST_F(LuaClassTest, DerivedInstancesUseTheirDynamicClassAndBaseMembers) {
    lua.DoString("d = CS.Test.Zoo.MakeDog()", "dog");
    EXPECT_EQ(Eval<std::string>("binding.typename(d)"), "Test.Dog");
    EXPECT_EQ(Eval<std::string>("d:Speak()"), "woof");
    EXPECT_EQ(Eval<int>("d:Fetch()"), 3);
    EXPECT_EQ(Eval<std::string>("d.name"), "animal");
    EXPECT_EQ(Eval<std::string>("CS.Test.Zoo.NameOf(d)"), "animal");
    EXPECT_EQ(Eval<std::string>("CS.Test.Zoo.NameOf(nil)"), "none");
    std::string wrong = ErrorOf("CS.Test.Counter.Twice(CS.Test.Zoo.MakeDog())");
    EXPECT_NE(wrong.find("Test.Counter expected, got Test.Dog"), std::string::npos) << wrong;
}

TEST_F(LuaClassTest, PeerTablesAttachToHostObjects) {
    lua.DoString(
        "c = CS.Test.Counter.New(1) t = { extra = 5 } binding.setpeer(c, t) t.self = c "
        "c.note = 'hi'",
        "peer");
    EXPECT_EQ(Eval<int>("c.extra"), 5);
    EXPECT_EQ(Eval<std::string>("t.note"), "hi");
    EXPECT_TRUE(Eval<bool>("binding.getpeer(c) == t"));
    EXPECT_TRUE(Eval<bool>("rawequal(t.self, c)"));
    // From C++ too.
    lua.DoString("c2 = CS.Test.Counter.New(2)", "c2");
    lua_State* L = lua.L();
    lua_getglobal(L, "c2");
    LuaTable peer = lua.NewTable();
    peer.Set("tag", "cpp");
    SetPeer(L, -1, peer);
    EXPECT_TRUE(GetPeer(L, -1).RawEquals(peer));
    lua_pop(L, 1);
    EXPECT_EQ(Eval<std::string>("c2.tag"), "cpp");
    EXPECT_FALSE(Eval<bool>("binding.isnull(c2)"));
    EXPECT_TRUE(Eval<bool>("binding.isnull(nil)"));
}

LuaFunction g_stored;

void RegisterCallbackProbe(Registry& r) {
    r.Class<void>("Test.Callbacks")
        .Function("Store", [](LuaFunction f) { g_stored = f; })
        .Function("CallStored", [](int64_t x) { return g_stored.Call<int64_t>(x); });
}

TEST(LuaCallbacks, HostCallsBackIntoLuaFromInsideACoroutine) {
    Registry::Global().Add(&RegisterCallbackProbe);
    LuaState lua;
    lua.DoString(
        "CS.Test.Callbacks.Store(function(x) return x * 2 end) "
        "co = coroutine.create(function(a) local r = CS.Test.Callbacks.CallStored(a) "
        "local b = coroutine.yield(r) return CS.Test.Callbacks.CallStored(b) end) "
        "ok1, r1 = coroutine.resume(co, 21) ok2, r2 = coroutine.resume(co, 5)",
        "co");
    LuaTable g = lua.Globals();
    EXPECT_TRUE(g.Get<bool>("ok1"));
    EXPECT_EQ(g.Get<int>("r1"), 42);
    EXPECT_TRUE(g.Get<bool>("ok2"));
    EXPECT_EQ(g.Get<int>("r2"), 10);
    // A stored callback that errors: the error reaches the script that called the host.
    lua.DoString("CS.Test.Callbacks.Store(function() error('inner fail') end)", "store");
    auto r = lua.DoString("return pcall(CS.Test.Callbacks.CallStored, 1)", "pc");
    lua_State* L = lua.L();
    r[1].Push(L);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("inner fail"), std::string::npos);
    lua_pop(L, 1);
    g_stored.Reset();
}

void RegisterContainerProbe(Registry& r) {
    r.Class<void>("Test.Containers")
        .Function("Sum", [](const std::map<std::string, int64_t>& m) {
            int64_t s = 0;
            for (const auto& [k, v] : m) s += v * static_cast<int64_t>(k.size());
            return s;
        })
        .Function("Index", [](const std::vector<std::string>& v) {
            std::unordered_map<std::string, int> out;
            for (size_t i = 0; i < v.size(); ++i) out[v[i]] = static_cast<int>(i + 1);
            return out;
        })
        .Function("Each", [](const std::vector<int>& v, const std::function<int(int)>& f) {
            int total = 0;
            for (int x : v) total += f(x);
            return total;
        });
}

TEST(LuaContainers, MapsVectorsAndFunctionsAsParameters) {
    Registry::Global().Add(&RegisterContainerProbe);
    LuaState lua;
    auto r = lua.DoString(
        "local idx = CS.Test.Containers.Index({'a', 'b', 'c'}) "
        "return CS.Test.Containers.Sum({ab = 2, c = 3, [7] = 1}), idx.c, "
        "CS.Test.Containers.Each({1, 2, 3}, function(x) return x * 10 end)",
        "containers");
    lua_State* L = lua.L();
    for (auto& v : r) v.Push(L);
    EXPECT_EQ(lua_tointeger(L, -3), 2 * 2 + 3 * 1 + 1 * 1);  // the key 7 reads as the text "7"
    EXPECT_EQ(lua_tointeger(L, -2), 3);
    EXPECT_EQ(lua_tointeger(L, -1), 60);
    lua_settop(L, 0);
    try {
        lua.DoString("CS.Test.Containers.Sum({a = 'x'})", "bad");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_NE(e.message().find("bad argument #1 to 'Test.Containers.Sum'"), std::string::npos) << e.message();
    }
}

struct NotRegistered {};

TEST_F(LuaClassTest, CallsWithUnpushableArgumentsFailCleanly) {
    lua.DoString("function take(x) return x end", "take");
    LuaFunction take = lua.Globals().Get<LuaFunction>("take");
    EXPECT_FALSE(take.Invoke(std::make_shared<NotRegistered>()));
    EXPECT_THROW(take.Call<>(std::make_shared<NotRegistered>()), LuaError);
    EXPECT_EQ(lua_gettop(lua.L()), 0);
    EXPECT_EQ(take.Call<int>(5), 5);
}

}  // namespace
