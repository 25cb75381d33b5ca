// FishSignalReceiver: forwards text notifications (timeline signals and the like) to the receivers
// scripts register, in the order they were added. RemoveReceiver takes out the last occurrence of
// that receiver (a receiver added twice is there twice); a receiver is the same one when it is the
// same script function, or for C++ callers the same key.
// Main thread only. Does not: queue notifications, deliver to receivers added while it delivers
// (they hear the next one).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/lua/LuaRef.h"

namespace angler {

struct ReciverDelegate {
    std::function<void(const std::string&)> invoke;
    // What makes two receivers the same one: the script function when there is one, else the key.
    engine::lua::LuaFunction script;
    const void* key = nullptr;
    bool operator==(const ReciverDelegate& other) const;
};

class FishSignalReceiver : public engine::Component {
public:
    std::vector<ReciverDelegate> Recivers;

    void AddReceiver(ReciverDelegate reciver) { Recivers.push_back(std::move(reciver)); }
    void RemoveReceiver(const ReciverDelegate& reciver);
    void RemoveAllReceiver() { Recivers.clear(); }
    void OnReceive(const std::string& notification);
};

}  // namespace angler
