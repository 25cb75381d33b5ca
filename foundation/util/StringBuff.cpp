#include "foundation/util/StringBuff.h"

#include <stdexcept>

namespace angler {

void StringBuff::AddNewLine(std::string_view text) {
    _sb.append(text);
    _sb.push_back('\n');
}

void StringBuff::Inert(int index, std::string_view text) {
    if (index < 0) throw std::out_of_range("Index was out of range. (Parameter 'index')");
    // Walk code points: a UTF-8 continuation byte never starts a character.
    size_t pos = 0;
    int chars = 0;
    while (chars < index && pos < _sb.size()) {
        ++pos;
        while (pos < _sb.size() && (static_cast<unsigned char>(_sb[pos]) & 0xC0) == 0x80) ++pos;
        ++chars;
    }
    if (chars < index) throw std::out_of_range("Index was out of range. (Parameter 'index')");
    _sb.insert(pos, text);
}

}  // namespace angler
