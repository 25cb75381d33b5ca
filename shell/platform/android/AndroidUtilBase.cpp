// AndroidUtilBase: signature check, type classification and argument conversion.
#include "shell/platform/android/AndroidUtilBase.h"

#include <stdexcept>

#include "shell/ShellLog.h"

namespace angler {

using engine::android::JavaValue;

const char* ToString(AndroidUtilBase::ValueType type) {
    switch (type) {
        case AndroidUtilBase::ValueType::TypeInvalid:
            return "TypeInvalid";
        case AndroidUtilBase::ValueType::TypeVoid:
            return "TypeVoid";
        case AndroidUtilBase::ValueType::TypeInt:
            return "TypeInt";
        case AndroidUtilBase::ValueType::TypeLong:
            return "TypeLong";
        case AndroidUtilBase::ValueType::TypeFloat:
            return "TypeFloat";
        case AndroidUtilBase::ValueType::TypeBoolean:
            return "TypeBoolean";
        case AndroidUtilBase::ValueType::TypeString:
            return "TypeString";
    }
    return "TypeInvalid";
}

const char* ToString(AndroidUtilBase::ErrorCodeType code) {
    switch (code) {
        case AndroidUtilBase::ErrorCodeType::ErrorOk:
            return "ErrorOk";
        case AndroidUtilBase::ErrorCodeType::ErrorException:
            return "ErrorException";
        case AndroidUtilBase::ErrorCodeType::ErrorTypeNotSupport:
            return "ErrorTypeNotSupport";
        case AndroidUtilBase::ErrorCodeType::ErrorInvalidSignature:
            return "ErrorInvalidSignature";
        case AndroidUtilBase::ErrorCodeType::ErrorClassNotFound:
            return "ErrorClassNotFound";
        case AndroidUtilBase::ErrorCodeType::ErrorMethodNotFound:
            return "ErrorMethodNotFound";
    }
    return "ErrorException";
}

AndroidUtilBase::ValueType AndroidUtilBase::CheckType(std::string_view signature, size_t& pos) {
    switch (signature[pos]) {
        case 'F':
            return ValueType::TypeFloat;
        case 'I':
            return ValueType::TypeInt;
        case 'J':
            return ValueType::TypeLong;
        case 'V':
            return ValueType::TypeVoid;
        case 'Z':
            return ValueType::TypeBoolean;
        case 'L': {
            size_t end = signature.find(';', pos);
            if (end == std::string_view::npos ||
                signature.substr(pos, end - pos + 1) != "Ljava/lang/String;") {
                errorCode_ = ErrorCodeType::ErrorInvalidSignature;
                return ValueType::TypeInvalid;
            }
            pos = end;
            return ValueType::TypeString;
        }
        default:
            errorCode_ = ErrorCodeType::ErrorTypeNotSupport;
            return ValueType::TypeInvalid;
    }
}

bool AndroidUtilBase::CheckMethodSignature() {
    const std::string_view sig = methodSignature;
    if (sig.size() < 3 || sig[0] != '(') {
        errorCode_ = ErrorCodeType::ErrorInvalidSignature;
        return false;
    }
    std::vector<ValueType> kinds;
    size_t pos = 1;
    for (;;) {
        if (pos >= sig.size()) {
            errorCode_ = ErrorCodeType::ErrorInvalidSignature;
            return false;
        }
        if (sig[pos] == ')') break;
        ValueType kind = CheckType(sig, pos);
        if (kind == ValueType::TypeInvalid) return false;
        if (kind != ValueType::TypeVoid) kinds.push_back(kind);
        ++pos;
    }
    if (kinds.size() != args.size()) {
        ErrorPrint({"args num error: sig cnt:" + std::to_string(kinds.size()) +
                    " arg cnt:" + std::to_string(args.size())});
        errorCode_ = ErrorCodeType::ErrorInvalidSignature;
        return false;
    }
    for (size_t i = 0; i < args.size(); ++i) args[i] = FixType(args[i], kinds[i]);
    ++pos;  // the result type follows ')'
    ValueType result = ValueType::TypeInvalid;
    if (pos < sig.size()) result = CheckType(sig, pos);
    returnType_ = result;
    if (result == ValueType::TypeInvalid) {
        errorCode_ = ErrorCodeType::ErrorInvalidSignature;
        return false;
    }
    return true;
}

AndroidUtilBase::Value AndroidUtilBase::FixType(const Value& arg, ValueType kind) {
    auto fail = [&](const char* expected) -> Value {
        throw std::invalid_argument(std::string("cannot convert ") + engine::android::ToString(arg) + " to " +
                                    expected);
    };
    switch (kind) {
        case ValueType::TypeInt:
            if (const int64_t* v = std::get_if<int64_t>(&arg)) return JavaValue{static_cast<int32_t>(*v)};
            if (const int32_t* v = std::get_if<int32_t>(&arg)) return JavaValue{*v};
            return fail("int");
        case ValueType::TypeLong:
            if (const int64_t* v = std::get_if<int64_t>(&arg)) return JavaValue{*v};
            if (const int32_t* v = std::get_if<int32_t>(&arg)) return JavaValue{int64_t{*v}};
            return fail("long");
        case ValueType::TypeFloat:
            if (const double* v = std::get_if<double>(&arg)) return JavaValue{static_cast<float>(*v)};
            if (const float* v = std::get_if<float>(&arg)) return JavaValue{*v};
            return fail("float");
        case ValueType::TypeBoolean:
            if (const bool* v = std::get_if<bool>(&arg)) return JavaValue{*v};
            return fail("boolean");
        case ValueType::TypeString:
            if (std::holds_alternative<std::string>(arg) || std::holds_alternative<std::monostate>(arg))
                return arg;
            return fail("java.lang.String");
        default:
            return JavaValue{};
    }
}

namespace {
// The head, then each message followed by a line break.
std::string WithLines(std::string text, std::initializer_list<std::string_view> messages) {
    for (auto m : messages) {
        text += m;
        text += '\n';
    }
    return text;
}
}  // namespace

void AndroidUtilBase::ErrorPrint(std::initializer_list<std::string_view> messages) const {
    shell_log::Error(WithLines(ToString() + ": ", messages));
}

void AndroidUtilBase::Print(std::initializer_list<std::string_view> messages) const {
    shell_log::Info(WithLines(ToString() + ":", messages));
}

}  // namespace angler
