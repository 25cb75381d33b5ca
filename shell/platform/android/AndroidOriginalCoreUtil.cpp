// AndroidOriginalCoreUtil: preparation and execution of one static Java call.
#include "shell/platform/android/AndroidOriginalCoreUtil.h"

#include <exception>

#include "shell/ShellLog.h"

namespace angler {

using engine::android::JavaType;
using engine::android::JavaValue;
using engine::android::JavaValueAs;

AndroidOriginalCoreUtil::AndroidOriginalCoreUtil(std::string className_, std::string methodName_,
                                                 std::string methodSignature_, std::vector<Value> args_) {
    className = std::move(className_);
    methodName = std::move(methodName_);
    methodSignature = std::move(methodSignature_);
    args = std::move(args_);
    returnType_ = ValueType::TypeVoid;
    errorCode_ = ErrorCodeType::ErrorOk;
    try {
        javaClass_.emplace(className);
        const bool asStatic = javaClass_->GetStaticMethodID(methodName, methodSignature);
        const bool asInstance = !asStatic && javaClass_->GetMethodID(methodName, methodSignature);
        if (asStatic || asInstance) {
            isValid_ = CheckMethodSignature();
            if (isValid_ && !asStatic) {
                // Calling an instance method as static fails in Java; refuse it here.
                isValid_ = false;
                errorCode_ = ErrorCodeType::ErrorMethodNotFound;
            }
        } else {
            isValid_ = false;
            errorCode_ = ErrorCodeType::ErrorMethodNotFound;
        }
    } catch (const std::exception& e) {
        isValid_ = false;
        errorCode_ = ErrorCodeType::ErrorClassNotFound;
        ErrorPrint({std::string("CallInfo ex:") + e.what()});
    }
}

AndroidUtilBase::Value AndroidOriginalCoreUtil::Exec() {
    try {
        if (!javaClass_) throw engine::android::JavaException("java.lang.ClassNotFoundException", className);
        JavaValue r = javaClass_->CallStaticSig(methodName, methodSignature, args);
        switch (returnType_) {
            case ValueType::TypeInt:
                return JavaValueAs<int32_t>(r);
            case ValueType::TypeLong:
                return JavaValueAs<int64_t>(r);
            case ValueType::TypeFloat:
                return JavaValueAs<float>(r);
            case ValueType::TypeBoolean:
                return JavaValueAs<bool>(r);
            case ValueType::TypeString:
                return JavaValueAs<std::string>(r);
            default:
                return JavaValue{};
        }
    } catch (const std::exception& e) {
        ErrorPrint({"AndroidUtil exec " + methodName});
        shell_log::EngineException(e.what());
        return JavaValue{};
    }
}

}  // namespace angler
