// FishSignalReceiver: the receiver list.
#include "presentation/fishing/FishSignalReceiver.h"

#include "engine/lua/Lua.h"

namespace angler {

bool ReciverDelegate::operator==(const ReciverDelegate& other) const {
    if (script.IsValid() || other.script.IsValid()) return script.RawEquals(other.script);
    return key == other.key;
}

void FishSignalReceiver::RemoveReceiver(const ReciverDelegate& reciver) {
    for (size_t i = Recivers.size(); i-- > 0;) {
        if (Recivers[i] == reciver) {
            Recivers.erase(Recivers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void FishSignalReceiver::OnReceive(const std::string& notification) {
    if (Recivers.empty()) return;
    // A copy: a receiver may add or remove receivers while it runs.
    const std::vector<ReciverDelegate> now = Recivers;
    for (const auto& r : now) {
        if (r.invoke) r.invoke(notification);
    }
}

}  // namespace angler
