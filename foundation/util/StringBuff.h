// StringBuff: a text buffer for scripts (a Single; scripts may also make their own). Positions
// for Inert are in characters (Unicode code points of the UTF-8 content). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "foundation/util/Single.h"

namespace angler {

class StringBuff : public Single<StringBuff> {
public:
    StringBuff() = default;

    void Clear() { _sb.clear(); }
    void Add(std::string_view text) { _sb.append(text); }
    void AddNewLine(std::string_view text);
    // Inserts at character index 0..length; outside that: std::out_of_range.
    void Inert(int index, std::string_view text);
    const std::string& ToString() const { return _sb; }

private:
    std::string _sb;
};

}  // namespace angler
