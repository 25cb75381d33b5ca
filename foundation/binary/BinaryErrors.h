// BinaryErrors: the error types the binary forms raise to their callers (malformed or over-long
// data, reads past the end, writes to read-only streams). Callers that read whole files catch these
// at their own boundary. Does not log: reporting is the caller's business.
#pragma once

#include <stdexcept>
#include <string>

namespace angler {

// Malformed binary data or an I/O-level refusal ("The 7 bit encoded integer is too large.").
class IOError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read that needs more bytes than the data holds.
class EndOfStreamError : public IOError {
public:
    EndOfStreamError() : IOError("Unable to read beyond the end of the stream.") {}
    using IOError::IOError;
};

// An operation the stream does not offer (writing to a read-only stream).
class NotSupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace angler
