// QString: the two process-wide builders.
#include "foundation/util/QString.h"

#include <mutex>

#include "foundation/util/CompositeFormat.h"

namespace angler {

namespace {
struct Builders {
    std::mutex lock;
    std::string stringBuilder;
    std::string shareStringBuilder;
};
Builders& B() {
    static Builders* b = new Builders();
    return *b;
}
}  // namespace

std::string QString::Format(std::string_view format, std::span<const FormatArg> args) {
    Builders& b = B();
    std::lock_guard lock(b.lock);
    b.stringBuilder.clear();
    CompositeFormat::Append(b.stringBuilder, format, args);
    return b.stringBuilder;
}

std::string QString::Concat(std::string_view a, std::string_view c2) {
    Builders& b = B();
    std::lock_guard lock(b.lock);
    b.stringBuilder.clear();
    b.stringBuilder.append(a).append(c2);
    return b.stringBuilder;
}

std::string QString::Concat(std::string_view a, std::string_view c2, std::string_view c3) {
    Builders& b = B();
    std::lock_guard lock(b.lock);
    b.stringBuilder.clear();
    b.stringBuilder.append(a).append(c2).append(c3);
    return b.stringBuilder;
}

std::string& QString::GetShareStringBuilder() {
    Builders& b = B();
    b.shareStringBuilder.clear();
    return b.shareStringBuilder;
}

}  // namespace angler
