// Fuzz target: the bundle version manager's list readers (the .bytes form and the text form) and
// the download journal's read rule on arbitrary bytes. Damaged input must give false or skipped
// lines, never a crash, a hang, or an entry whose name leaves its root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "foundation/binary/LzmaContainer.h"
#include "version/DownloadUtils.h"
#include "version/VersionBase.h"
#include "version/VersionMd5Base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool capped = [] {
        angler::Utility::SetMaxDecompressedSize(uint64_t{1} << 24);
        return true;
    }();
    (void)capped;
    angler::VersionBase list;
    list.ParseBytes(std::span<const uint8_t>(data, size), "fuzz.bytes");
    angler::VersionBase text;
    const std::string_view chars(reinterpret_cast<const char*>(data), size);
    text.ParseText(chars, "fuzz.txt");
    for (const auto* l : {&list, &text})
        for (const auto& [name, entry] : l->m_LocalResourceInfos)
            if (!angler::DownloadUtils::IsSafeRelativeName(name)) std::abort();
    angler::VersionMd5Base journal("/nonexistent/");
    journal.ParseJournalText(chars);
    for (const auto& [name, entry] : journal.GetResFileVersionMd5Infos())
        if (!angler::VersionMd5Base::IsMd5Text(entry->m_md5)) std::abort();
    return 0;
}
