// AndroidOriginalCoreUtil: a prepared static Java call over the engine's class proxy. The constructor
// resolves the class and the method (static first, then instance) and checks the signature; Exec
// makes the one static call and returns the typed result.
//
// A method that exists only as an instance method is refused (ErrorMethodNotFound) instead of being
// called as static, which Java would reject at run time; no method at all is ErrorMethodNotFound too.
//
// Does not: call instance methods, retry, or cache lookups across calls.
#pragma once

#include <optional>

#include "shell/platform/android/AndroidUtilBase.h"

namespace angler {

class AndroidOriginalCoreUtil : public AndroidUtilBase {
public:
    AndroidOriginalCoreUtil(std::string className, std::string methodName, std::string methodSignature,
                            std::vector<Value> args);

    std::string ToString() const override { return "[Android] "; }

    // The static call; an empty value for void results and for a failed call (logged).
    Value Exec();

    // The class proxy; empty when the class could not be resolved.
    const std::optional<engine::android::JavaClass>& javaClass() const { return javaClass_; }

private:
    std::optional<engine::android::JavaClass> javaClass_;
};

}  // namespace angler
