// CompositeFormat, dates: custom date-time patterns and the standard date-time letters.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "foundation/util/detail/CompositeFormatDetail.h"

namespace angler::format_detail {

namespace {

// ------------------------------------------------------------------------------------------------
// Dates
// ------------------------------------------------------------------------------------------------
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

void AppendPadded(std::string& out, int64_t v, int width) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    const int len = static_cast<int>(r.ptr - buf);
    if (v < 0) out.push_back('-');
    if (len < width) out.append(static_cast<size_t>(width - len), '0');
    out.append(buf, static_cast<size_t>(len));
}

void AppendCustomDate(std::string& out, const DateTime& t, std::string_view f) {
    size_t i = 0;
    auto run = [&](char c) {
        size_t n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        return static_cast<int>(n);
    };
    while (i < f.size()) {
        char c = f[i];
        int n = 1;
        switch (c) {
            case 'y': {
                n = run(c);
                if (n <= 2) {
                    AppendPadded(out, t.year % 100, n);
                } else {
                    AppendPadded(out, t.year, n);
                }
                break;
            }
            case 'M': {
                n = run(c);
                if (n <= 2) {
                    AppendPadded(out, t.month, n);
                } else {
                    std::string_view name = kMonthNames[(t.month - 1 + 1200) % 12];
                    out += n == 3 ? name.substr(0, 3) : name;
                }
                break;
            }
            case 'd': {
                n = run(c);
                if (n <= 2) {
                    AppendPadded(out, t.day, n);
                } else {
                    std::string_view name = kDayNames[t.DayOfWeek()];
                    out += n == 3 ? name.substr(0, 3) : name;
                }
                break;
            }
            case 'H':
                n = run(c);
                AppendPadded(out, t.hour, std::min(n, 2));
                break;
            case 'h': {
                n = run(c);
                int h = t.hour % 12;
                AppendPadded(out, h == 0 ? 12 : h, std::min(n, 2));
                break;
            }
            case 'm':
                n = run(c);
                AppendPadded(out, t.minute, std::min(n, 2));
                break;
            case 's':
                n = run(c);
                AppendPadded(out, t.second, std::min(n, 2));
                break;
            case 'f':
            case 'F': {
                n = run(c);
                if (n > 7) BadFormat();
                int64_t frac = t.ticks;
                for (int k = 7; k > n; --k) frac /= 10;
                std::string digits;
                AppendPadded(digits, frac, n);
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                break;
            }
            case 't': {
                n = run(c);
                const char* ampm = t.hour < 12 ? "AM" : "PM";
                out += n == 1 ? std::string_view(ampm, 1) : std::string_view(ampm);
                break;
            }
            case 'g':
                n = run(c);
                out += t.year > 0 ? "A.D." : "B.C.";
                break;
            case 'z':
            case 'K':
                // No zone offsets: DateTime carries no zone.
                n = c == 'z' ? run(c) : 1;
                break;
            case '\'':
            case '"': {
                size_t end = f.find(c, i + 1);
                if (end == std::string_view::npos) BadFormat();
                out.append(f.substr(i + 1, end - i - 1));
                n = static_cast<int>(end - i + 1);
                break;
            }
            case '\\':
                if (i + 1 >= f.size()) BadFormat();
                out.push_back(f[i + 1]);
                n = 2;
                break;
            case '%':
                // "%d": a single custom specifier.
                if (i + 1 >= f.size() || f[i + 1] == '%') BadFormat();
                n = 1;
                break;
            default: out.push_back(c); break;
        }
        i += static_cast<size_t>(n);
    }
}

}  // namespace

void AppendDate(std::string& out, const DateTime& t, std::string_view f) {
    if (f.empty()) f = "G";
    if (f.size() == 1) {
        switch (f[0]) {
            case 'd': f = "MM/dd/yyyy"; break;
            case 'D': f = "dddd, dd MMMM yyyy"; break;
            case 'f': f = "dddd, dd MMMM yyyy HH:mm"; break;
            case 'F': f = "dddd, dd MMMM yyyy HH:mm:ss"; break;
            case 'g': f = "MM/dd/yyyy HH:mm"; break;
            case 'G': f = "MM/dd/yyyy HH:mm:ss"; break;
            case 'M':
            case 'm': f = "MMMM dd"; break;
            case 'O':
            case 'o': f = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffff"; break;
            case 'R':
            case 'r': f = "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'"; break;
            case 's': f = "yyyy'-'MM'-'dd'T'HH':'mm':'ss"; break;
            case 't': f = "HH:mm"; break;
            case 'T': f = "HH:mm:ss"; break;
            case 'u': f = "yyyy'-'MM'-'dd HH':'mm':'ss'Z'"; break;
            case 'U': f = "dddd, dd MMMM yyyy HH:mm:ss"; break;
            case 'Y':
            case 'y': f = "yyyy MMMM"; break;
            default: BadFormat();
        }
    }
    AppendCustomDate(out, t, f);
}

}  // namespace angler::format_detail
