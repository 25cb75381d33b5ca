// GameEngine::Utility::Encryption: the self-XOR of byte arrays with a repeating key (byte i XOR
// key[i % key length]); applying it twice restores the data. Used by the scrambled strings and the
// V2 list names. Not a cipher: it only hides text from a casual look.
#pragma once

#include <cstdint>
#include <span>

namespace angler::GameEngine::Utility {

class Encryption {
public:
    // Whole array. Empty bytes or key: nothing changes.
    static void GetSelfXorBytes(std::span<uint8_t> bytes, std::span<const uint8_t> key);
    // bytes[start .. start+length) XORed with key[(i - start) % key length]; a range outside the
    // array changes nothing.
    static void GetSelfXorBytes(std::span<uint8_t> bytes, int start, int length, std::span<const uint8_t> key);
};

}  // namespace angler::GameEngine::Utility
