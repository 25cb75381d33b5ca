// respack lzma: packs a file into the LZMA container and unpacks it again, over the same container
// code the game's readers use, streamed: neither side is held whole, so a container of any size
// unpacks in a few MiB (the decoder's dictionary and two buffers).
// Thread rule: the program's one thread.
// Does not: read the whole input or keep the output in memory; it writes the output through a
// temporary file beside the target and renames it in place, so a failed run leaves no target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/binary/LzmaContainer.h"
#include "foundation/util/AtomicFile.h"
#include "tools/respack/Command.h"

namespace angler::tools {
namespace {

constexpr const char* kHelp =
    "usage: respack lzma pack IN OUT\n"
    "       respack lzma unpack IN OUT\n"
    "\n"
    "pack    writes IN as an LZMA container: 5 property bytes (5D 00 00 40 00), the size as 8 bytes\n"
    "        little-endian, raw LZMA data without an end marker (readable by 'xz --format=lzma -d').\n"
    "unpack  reads a container (any valid properties, end marker optional) and writes the data.\n"
    "        A damaged or truncated container, one whose data is not the size it declares, or one\n"
    "        that declares more than 1 GiB, is refused with exit code 1 and OUT is not written.\n"
    "Both stream: the files are never held in memory whole.\n";

constexpr size_t kReadChunk = 256 * 1024;

class InputFile {
public:
    explicit InputFile(const std::string& path) : path_(path) {
        std::error_code dirError;
        if (std::filesystem::is_directory(path, dirError))
            InputError("cannot read " + path + ": it is a folder, not a file");
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) InputError("cannot read " + path + ": " + std::strerror(errno));
        struct stat st {};
        if (::fstat(fd_, &st) != 0) InputError("cannot read " + path + ": " + std::strerror(errno));
        size_ = static_cast<uint64_t>(st.st_size);
    }
    ~InputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    uint64_t size() const { return size_; }
    // The next piece; empty at the end of the file.
    std::span<const uint8_t> Read(std::vector<uint8_t>& buffer) {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n >= 0) return {buffer.data(), static_cast<size_t>(n)};
            if (errno != EINTR) InputError("cannot read " + path_ + ": " + std::strerror(errno));
        }
    }

private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The target's temporary file (AtomicFile), removed unless Commit() renamed it onto the target. A
// packing tool's output is made again when a run fails, so the commit renames without a disk flush
// and the unpack keeps pace with xz writing to a pipe.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) {
        if (AtomicFile::Error e = stream_.Open(path, AtomicFile::Folders::MustExist)) InputError(*e);
    }
    void Write(std::span<const uint8_t> bytes) {
        if (AtomicFile::Error e = stream_.Append(bytes)) InputError(*e);
    }
    void Commit() {
        if (AtomicFile::Error e = stream_.Commit(AtomicFile::Flush::RenameOnly)) InputError(*e);
    }

private:
    AtomicFile::Stream stream_;
};

void Pack(const std::string& inPath, const std::string& outPath) {
    InputFile in(inPath);
    if (in.size() == 0) InputError(inPath + " is empty: an empty file has no container form");
    OutputFile out(outPath);
    const LzmaSink sink = [&out](std::span<const uint8_t> piece) { out.Write(piece); };
    std::vector<uint8_t> buffer(kReadChunk);
    try {
        // The header carries the size taken now: a file that changes size while it is read fails.
        LzmaContainerEncoder encoder(in.size());
        for (auto piece = in.Read(buffer); !piece.empty(); piece = in.Read(buffer)) encoder.Write(piece, sink);
        encoder.Finish(sink);
    } catch (const LzmaError& e) {
        InputError("cannot pack " + inPath + ": " + e.what());
    }
    out.Commit();
}

void Unpack(const std::string& inPath, const std::string& outPath) {
    InputFile in(inPath);
    if (in.size() == 0) InputError(inPath + " is empty, not a container");
    OutputFile out(outPath);
    const LzmaSink sink = [&out](std::span<const uint8_t> piece) { out.Write(piece); };
    std::vector<uint8_t> buffer(kReadChunk);
    try {
        LzmaContainerDecoder decoder;
        for (auto piece = in.Read(buffer); !piece.empty(); piece = in.Read(buffer)) decoder.Write(piece, sink);
        decoder.Finish(sink);
    } catch (const LzmaError& e) {
        InputError(inPath + ": " + e.what());
    }
    out.Commit();
}

int Run(const Args& args) {
    ParsedArgs p(args, {}, {});
    if (p.help()) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    const auto& pos = p.positional();
    if (pos.size() != 3 || (pos[0] != "pack" && pos[0] != "unpack")) UsageError("expected 'pack IN OUT' or 'unpack IN OUT'");
    if (pos[0] == "pack")
        Pack(pos[1], pos[2]);
    else
        Unpack(pos[1], pos[2]);
    return kExitOk;
}

}  // namespace

RESPACK_COMMAND(lzma, "lzma", "pack or unpack the LZMA container", kHelp, Run);

}  // namespace angler::tools
