// VersionMd5Base: the journal's appends and reads.
#include "version/VersionMd5Base.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "foundation/util/WholeFile.h"
#include "version/DownloadUtils.h"

namespace angler {

VersionMd5Base::VersionMd5Base(const std::string& folder) : tmpDownloadFile(folder + std::string(TEMP)) {}
VersionMd5Base::VersionMd5Base(const std::string& folder, const std::string& fileName)
    : tmpDownloadFile(folder + "/" + fileName) {}

bool VersionMd5Base::IsMd5Text(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void VersionMd5Base::AddVersionMd5Infos(const std::string& line) {
    const std::string trimmed = TrimVersionText(line);
    const size_t tab = trimmed.find('\t');
    if (tab == std::string::npos || trimmed.find('\t', tab + 1) != std::string::npos) return;
    const std::string name = trimmed.substr(0, tab);
    const std::string md5 = trimmed.substr(tab + 1);
    if (!IsMd5Text(md5) || !DownloadUtils::IsSafeRelativeName(name)) return;
    auto entry = std::make_shared<VersionUpdateInfo>();
    entry->m_ResourceName = name;
    entry->m_md5 = md5;
    m_ResCacheFileVersion[name] = std::move(entry);
}

void VersionMd5Base::WriterBundleMd5Info(const std::string& line) {
    AddVersionMd5Infos(line);
    const int fd = ::open(tmpDownloadFile.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + tmpDownloadFile + ": " + std::strerror(errno));
    std::string record;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') record += '\n';
    }
    record += line;
    record += '\n';
    // One write call per record: a crash leaves at most this one line torn.
    const ssize_t n = ::write(fd, record.data(), record.size());
    const int err = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(record.size()))
        throw std::runtime_error("cannot append to " + tmpDownloadFile + ": " + std::strerror(err));
}

void VersionMd5Base::ReaderBundleMd5Info() {
    std::string error;
    bool missing = false;
    auto text = WholeFile::ReadText(tmpDownloadFile, WholeFile::Cap::List, &error, &missing);
    if (!text) {
        // A journal refused by its size is left on disk as it is; nothing is read from it.
        if (!missing) DownloadUtils::Error(error);
        return;
    }
    ParseJournalText(*text);
}

void VersionMd5Base::ParseJournalText(std::string_view text) {
    m_ResCacheFileVersion.clear();
    for (const auto& line : SplitVersionLines(text)) AddVersionMd5Infos(line);
}

}  // namespace angler
