// AndroidUtilBase: one prepared synchronous Java call: the class, method and JNI signature, the
// arguments (converted in place to the kinds the signature asks for), whether the call is valid, the
// result kind and why it is invalid. The signature check accepts only the kinds the bridge can pass:
// int, long, float, boolean, String (and void results).
//
// Does not: resolve classes or call Java (AndroidOriginalCoreUtil does).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/android/Java.h"

namespace angler {

class AndroidUtilBase {
public:
    enum class ValueType : int32_t {
        TypeInvalid = -1,
        TypeVoid = 0,
        TypeInt = 1,
        TypeLong = 2,
        TypeFloat = 3,
        TypeBoolean = 4,
        TypeString = 5,
    };
    enum class ErrorCodeType : int32_t {
        ErrorOk = 0,
        ErrorException = -1,
        ErrorTypeNotSupport = -2,
        ErrorInvalidSignature = -3,
        ErrorClassNotFound = -4,
        ErrorMethodNotFound = -5,
    };
    // A script value before conversion (nil, boolean, 64-bit integer, double, text) and a Java value
    // after it: the same variant.
    using Value = engine::android::JavaValue;

    virtual ~AndroidUtilBase() = default;

    std::string className;
    std::string methodName;
    std::string methodSignature;
    std::vector<Value> args;

    bool IsValid() const { return isValid_; }
    ValueType ReturnType() const { return returnType_; }
    ErrorCodeType ErrorCode() const { return errorCode_; }

    // The object's text form, the prefix of its log lines.
    virtual std::string ToString() const { return "AndroidUtilBase"; }

    // Checks methodSignature against args, converts args in place, sets ReturnType; false with
    // ErrorCode set when refused.
    bool CheckMethodSignature();
    // Classifies the type starting at `pos`; leaves `pos` on the type's last character. An invalid
    // kind sets ErrorCode (ErrorTypeNotSupport, or ErrorInvalidSignature for a bad class type).
    ValueType CheckType(std::string_view signature, size_t& pos);
    // The argument converted to the kind; throws std::invalid_argument when it does not fit.
    static Value FixType(const Value& arg, ValueType kind);

    void ErrorPrint(std::initializer_list<std::string_view> messages) const;
    void Print(std::initializer_list<std::string_view> messages) const;

protected:
    bool isValid_ = false;
    ValueType returnType_ = ValueType::TypeVoid;
    ErrorCodeType errorCode_ = ErrorCodeType::ErrorOk;
};

const char* ToString(AndroidUtilBase::ValueType type);
const char* ToString(AndroidUtilBase::ErrorCodeType code);

}  // namespace angler
