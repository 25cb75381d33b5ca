// SDKNativeAPI: the iOS host's members with their fixed answers.
#include "shell/platform/ios/SDKNativeAPI.h"

#include <optional>
#include <string>

namespace angler {

void RegisterSDKNativeAPILua(engine::lua::Registry& r) {
    struct Tag {};
    using S = std::optional<std::string>;
    auto c = r.Class<Tag>("SDKNativeAPI");
    auto none = [](const char* name, auto& cls) { cls.Function(name, [](S, S, S, S, S) {}); };
    for (const char* name : {"showHostMainWindow", "NotifyToCocos", "signInWithApple", "initATAuthSDK",
                             "signInWithATAuthSDK", "intiTencentSDK", "signInLoginTencent", "signInWithWX",
                             "initWeChatSDK", "saveValueInKeychain", "removeValueInKeychain", "gotoNotificationSetting",
                             "onManualSetNotificationPermissions", "startBdaSdk", "setBdaUserUniqueId"}) {
        none(name, c);
    }
    for (const char* name :
         {"getCFBundleShortVersionString", "getCFBundleVersion", "getCFBundleIdentifier",
          "getAdvertisingTrackingAuthorityStatus", "getIDFV", "getIDFA", "getIOSModel", "getPhoneVersion",
          "getSaveInKeychainValue", "getBootTimeInSec", "getCountryCode", "getLanguage", "getDeviceName",
          "getCarrierInfo", "getMemory", "getDisk", "getSysFileTime", "getTimeZone", "getModel", "getMntId",
          "getFileInitTime", "getBdaClickId"}) {
        c.Function(name, [](S) { return std::string(); });
    }
    c.Function("getVersionCode", [] { return 0; })
        .Function("checkATAuthSIM", [] { return true; })
        .Function("isInstalledWeChat", [] { return false; })
        .Function("isNotificationEnabled", [] { return std::string("false"); });
}

}  // namespace angler
