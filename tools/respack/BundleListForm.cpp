/*
 * Converts between the recipe's version info and the bundle version list, and prints such a list
 * as tab-separated text. Both directions go through VersionBase, which explains its failures only
 * in the log. ReasonCatcher therefore listens to the log during a read or write, and its last line
 * becomes the text of the InputError. InputError must not return, as the code after it takes the
 * checks as passed.
 */
#include "tools/respack/BundleListForm.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "foundation/log/ILogAppender.h"
#include "foundation/log/Log.h"
#include "foundation/util/CompositeFormat.h"
#include "tools/respack/Command.h"
#include "version/VersionBase.h"

namespace angler::tools {
namespace {

// The warnings and errors the list code logs while one read or write runs: they carry its reason.
class ReasonCatcher {
public:
    // Listening lasts as long as the object, so one is created just before the call it watches;
    // earlier messages would be taken for that call's reason.
    ReasonCatcher() : appender_(std::make_shared<Appender>()) { Log::AddAppender(appender_); }
    ~ReasonCatcher() { Log::RemoveAppender(appender_); }
    // A copy would share the appender, and the first of the two to be destroyed would end the
    // listening for both.
    ReasonCatcher(const ReasonCatcher&) = delete;
    ReasonCatcher& operator=(const ReasonCatcher&) = delete;

    const std::vector<std::string>& lines() const { return appender_->lines; }
    // The last line without the update log's prefix, or `fallback` when nothing was logged.
    std::string Last(const std::string& fallback) const {
        if (appender_->lines.empty()) return fallback;
        std::string_view line = appender_->lines.back();
        constexpr std::string_view kPrefix = "[更新] ";
        if (line.substr(0, kPrefix.size()) == kPrefix) line.remove_prefix(kPrefix.size());
        // One line on the terminal: multi-line messages keep their first line.
        line = line.substr(0, line.find('\n'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        // Copied out because the view points into the appender's stored line.
        return std::string(line);
    }

private:
    struct Appender final : LogAppenderBase {
        Appender() : LogAppenderBase(false, LogMessageType::MSG_WARNING) {}
        void Write(LogMessageType level, std::string_view format, std::span<const FormatArg> args) override {
            if (level < LogMessageType::MSG_WARNING) return;
            // Without arguments the text is kept as it stands, so braces in a message are not read
            // as placeholders.
            lines.push_back(args.empty() ? std::string(format) : CompositeFormat::Format(format, args));
        }
        std::vector<std::string> lines;
    };
    // Shared because the log holds the appender too while it is registered.
    std::shared_ptr<Appender> appender_;
};

}  // namespace

void WriteBundleList(const PatchVersionInfo& source, const std::string& path) {
    VersionBase list;
    list.Version = source.Version;
    list.BranchVersion = source.BranchVersion;
    list.SoVersion = source.SoVersion;
    list.TotalSize = source.TotalSize;
    // Name of the first entry that the bundle form can't express; empty means that all of them
    // fit.
    std::string unfit;
    source.BundleInfoDict.ForEach([&](const std::string& name, const BundleInfoPtr& b) {
        if ((b->ResourceType != 0 || !b->IsDone) && unfit.empty()) unfit = name;
        auto e = std::make_shared<VersionUpdateInfo>();
        e->m_Length = b->SizeBytes;
        e->m_md5 = b->Md5;
        // The hash column repeats the MD5, so every line keeps all eight columns.
        e->m_hashCode = b->Md5;
        // The name comes from the dictionary key, which is also the key in the new list, so the
        // two agree.
        e->m_ResourceName = name;
        e->m_BranchVersion = b->BranchVersion;
        e->m_BranchPackage = b->BranchPackage;
        e->m_loadType = b->LoadType;
        e->m_packByApp = b->PackByApp;
        list.m_LocalResourceInfos[name] = std::move(e);
    });
    // Refused before anything is written, so a list that would lose these fields never reaches the
    // disk.
    if (!unfit.empty())
        InputError("the bundle form has no resource type or done flag (the recipe sets one for " + unfit +
                   ")");
    std::error_code ec;
    // With the error code passed in, a path that can't be examined does not throw here; the check
    // after the write deals with it.
    if (std::filesystem::is_directory(path, ec)) InputError("cannot write " + path + ": it is a folder");
    ReasonCatcher reasons;
    list.MakeVersion(path);
    // Success means that nothing was logged at warning level or above and that a regular file is
    // there. The file alone proves little, as it may be left from an earlier run.
    if (!reasons.lines().empty() || !std::filesystem::is_regular_file(path, ec))
        InputError("cannot write " + path + ": " + reasons.Last("the list writer wrote nothing"));
}

std::string DumpBundleList(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path, WholeFile::Cap::List);
    VersionBase list;
    // The form is chosen by the path, not the content, so a renamed file is parsed as the form its
    // new name suggests.
    const bool bytesForm = VersionBase::IsBytesForm(path);
    ReasonCatcher reasons;
    const bool ok =
        bytesForm ? list.ParseBytes(bytes, path)
                  : list.ParseText(
                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    // The fallback is used only when the parser logged nothing, and tells an empty file from one
    // without list lines.
    if (!ok)
        InputError("cannot read " + path + " as a bundle version list: " +
                   reasons.Last(bytes.empty() ? "the file is empty" : "it holds no list lines"));
    std::ostringstream o;
    o << "Form\t" << (bytesForm ? "bundle (envelope, LZMA container, text)" : "bundle text") << "\n";
    o << "Version\t" << list.Version << "\nBranchVersion\t" << list.BranchVersion << "\nTotalSize\t"
      << list.TotalSize << "\nEntries\t" << list.GetResCount() << "\n";
    // Entries the reader passed over (unsafe names) are named, so a dump never hides them.
    for (const auto& line : reasons.lines()) o << "# skipped by the reader: " << line << "\n";
    // Starts with # like the skipped lines above, so a reader can tell both from entries. The
    // column order must match the loop below.
    o << "# BranchPackage\tBranchVersion\tLength\tMd5\tResourceName\tLoadType\tOffset\tHashCode\n";
    for (const auto& [name, e] : list.m_LocalResourceInfos) {
        o << e->m_BranchPackage << '\t' << e->m_BranchVersion << '\t' << e->m_Length << '\t' << e->m_md5
          << '\t' << e->m_ResourceName << '\t' << e->m_loadType << '\t' << e->m_offset << '\t'
          << e->m_hashCode << '\n';
    }
    return o.str();
}

}  // namespace angler::tools
