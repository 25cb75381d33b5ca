// SDKNativeAPI: the call surface of the iOS native host (sign-in providers, keychain, notification
// settings, device information, attribution) as the scripts see it (CS.SDKNativeAPI). Every member
// has an empty body and a fixed answer here: the host's own implementation lies outside this
// system. The answers: numbers 0, texts empty, except checkATAuthSIM (true), isInstalledWeChat
// (false) and isNotificationEnabled (the text "false", not a boolean).
// Any thread (no state). Does not: sign in, store anything in a keychain, or read the device.
#pragma once

#include "engine/lua/Lua.h"

namespace angler {

void RegisterSDKNativeAPILua(engine::lua::Registry& r);

}  // namespace angler
