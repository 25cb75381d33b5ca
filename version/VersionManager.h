// VersionManager: the bundle version manager's list keeper (in-package, local and server lists,
// module download lists, load types). This is its entry surface only: every operation gives the
// answer of a manager that has no lists yet (load type -1, nothing to download, checks that report
// failure), so BundleResourceDownloadMan can be built and driven before the manager itself exists.
// Main thread only. Does not: read or write any list yet.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "version/VersionBase.h"

namespace angler::Vmx {

class VersionManager {
public:
    using BoolCallback = std::function<void(bool)>;
    using FailCallback = std::function<void(const std::string&)>;
    using ProgressCallback = std::function<void(int64_t, int64_t, int64_t)>;

    virtual ~VersionManager() = default;

    std::string m_CurrentVersionFolder;
    std::string m_ServerVersionUrl;
    std::string m_InnerFolder;
    std::string m_LocalFolder;
    std::vector<int32_t> m_CurrentModules;
    int32_t m_MaxDownloadNum = 0;
    int64_t m_RealCurrentSize = 0;
    int64_t m_ResourceAllSize = 0;
    bool m_IsNeedUpdate = false;
    std::vector<VersionUpdateInfoPtr> m_NeedDownloadList;

    virtual int32_t GetLoadType(std::string_view /*resourcePath*/) const { return -1; }
    virtual void InitVersionInfo(BoolCallback finished, FailCallback /*fail*/) {
        if (finished) finished(false);
    }
    virtual void InitInnerData(BoolCallback finished, ProgressCallback /*progress*/, FailCallback /*fail*/) {
        if (finished) finished(false);
    }
    virtual bool CheckVersion(std::function<void()> /*complete*/, const std::string& /*serverVersion*/,
                              FailCallback /*fail*/) {
        return false;
    }
    virtual std::vector<VersionUpdateInfoPtr> GetNeedDownLoadFileLstBySubIndex(int32_t /*module*/, bool /*all*/) {
        return {};
    }
    virtual std::map<int32_t, int32_t> GetCurrentResourcePackages() const { return {}; }
};

}  // namespace angler::Vmx
