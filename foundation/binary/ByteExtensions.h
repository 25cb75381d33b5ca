// ByteExtensions::ToKMG: a byte count as short text ("512B", "1.5K", "2M", "1.25G"), at most two
// decimals with trailing zeros dropped. Display only; never parsed back.
#pragma once

#include <cstdint>
#include <string>

namespace angler {

class ByteExtensions {
public:
    static std::string ToKMG(int64_t bytes);
};

}  // namespace angler
