// FishNodeFile: the path tool's authoring form of one fish path, a small line-based text that a
// designer (or an editor script) writes: the path's header and its waypoints ("nodes") in order.
// The tool reads it, evens the segment times out (FishingPanel) and writes the path text that the
// game reads (FishingDatas::ToJson). One file per path; the path's file name is the file's stem.
//
//   # comment; blank lines are ignored; a UTF-8 byte-order mark and CR line ends are accepted
//   id 12                      unsigned 32-bit (default 0)
//   desc 左上入场               the rest of the line (default empty)
//   is3d true                  true/false or 1/0 (default false)
//   node X Y Z [duration D] [stay S] [velocity V] [rotation X Y Z] [scale X Y Z] [anim NAME]
//
// Node fields default as in a path file (duration 5, stay 0, velocity 1, rotation 0, scale 1, no
// animation). Numbers are decimal and finite; duration and stay are not negative, velocity is
// positive. Header keys appear at most once each, anywhere. A path has 2 to kMaxNodes nodes.
// Errors name the line: "line 7: velocity must be positive"; Read adds the file name, and refuses
// a file larger than kMaxBytes before reading it.
// Any thread (no shared state). Does not: even anything out, or touch the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "presentation/fishing/FishingData.h"

namespace angler {

class FishNodeFile {
public:
    static constexpr uint64_t kMaxBytes = uint64_t{1} << 20;
    static constexpr size_t kMaxNodes = 4096;
    static constexpr const char* kExtension = ".nodes";

    // A path (Duration totals computed) or null with `error` set.
    static FishingDatasPtr Parse(std::string_view text, std::string* error);
    static FishingDatasPtr Read(const std::string& path, std::string* error);
    // The node form of a path; Parse reads it back to the same values (floats bit for bit).
    static std::string Write(const FishingDatas& path);
};

}  // namespace angler
