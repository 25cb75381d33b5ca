#include "foundation/binary/ByteExtensions.h"

#include <cmath>
#include <cstdio>

namespace angler {
namespace {

// "0.##": round to two decimals (half away from zero), drop trailing zeros and a bare point.
std::string TwoDecimals(double v) {
    char buf[64];
    double r = std::round(v * 100.0) / 100.0;
    std::snprintf(buf, sizeof buf, "%.2f", r);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

std::string ByteExtensions::ToKMG(int64_t bytes) {
    if (bytes >= (int64_t{1} << 30)) return TwoDecimals(static_cast<double>(bytes) / (1 << 30)) + "G";
    if (bytes >= (int64_t{1} << 20)) return TwoDecimals(static_cast<double>(bytes) / (1 << 20)) + "M";
    if (bytes < 1024) return std::to_string(bytes) + "B";
    return TwoDecimals(static_cast<double>(bytes) / 1024.0) + "K";
}

}  // namespace angler
