// JavaMessageReceiver: the component part the Android bridges share: while it lives it receives the
// Java messages addressed to its object's name (the name is asked at delivery time) and hands them
// to the bridge's static handler, and it delivers the pending Java messages once per frame (Update).
//
// Does not: keep bridge state (the bridges' state is class-wide) or route method names itself.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace angler {

class JavaMessageReceiver : public engine::Component {
public:
    // The bridge's router: true when it handled the method name.
    using Handler = bool (*)(const std::string& method, const std::string& text);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    explicit JavaMessageReceiver(Handler handler) : handler_(handler) {}

private:
    Handler handler_;
    int receiverId_ = 0;
};

}  // namespace angler
