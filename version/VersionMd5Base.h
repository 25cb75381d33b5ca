// VersionMd5Base: a download journal "downloadTemp": lines of resource name, tab, MD5, appended one
// whole line at a time (a line break goes first when the file lacks a final one, so a torn last line
// never merges with the next record), with a map of the last MD5 recorded per name. Only records
// with a safe relative name and an MD5 of 32 hex digits are taken into the map, from a read or an
// append. Main thread only. Does not: check files against the MD5s (its owners do).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "version/VersionBase.h"

namespace angler {

class VersionMd5Base {
public:
    static constexpr std::string_view TEMP = "downloadTemp";

    // `folder` ends with its "/": the journal is folder + "downloadTemp".
    explicit VersionMd5Base(const std::string& folder);
    VersionMd5Base(const std::string& folder, const std::string& fileName);

    std::string tmpDownloadFile;

    // Records the line, then appends it to the file. Throws std::runtime_error when the append fails
    // (the map already holds the record).
    void WriterBundleMd5Info(const std::string& line);
    void AddVersionMd5Infos(const std::string& line);
    void ReaderBundleMd5Info();
    // The read rule on a journal text (map emptied first).
    void ParseJournalText(std::string_view text);
    std::map<std::string, VersionUpdateInfoPtr>& GetResFileVersionMd5Infos() { return m_ResCacheFileVersion; }
    void OnCloaseReader() {}
    void OnCloseWriter() {}

    static bool IsMd5Text(std::string_view text);

private:
    std::map<std::string, VersionUpdateInfoPtr> m_ResCacheFileVersion;
};

}  // namespace angler
