// Script bindings of the bundle version manager.
#include "version/BundleResourceDownloadManLua.h"

#include "engine/lua/Lua.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadUtils.h"

namespace angler {
namespace {

using engine::lua::LuaFunction;
using Man = BundleResourceDownloadMan;
using DownloadUtils::DownloadArgs;

struct DownloadUtilsTag {};
struct ErrorTypeTag {};

// The singleton lives until exit, so a non-owning handle never dangles.
std::shared_ptr<Man> Unowned(Man* p) { return std::shared_ptr<Man>(std::shared_ptr<void>(), p); }

std::function<void(bool)> BoolFn(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](bool ok) { f.Invoke(ok); };
}
std::function<void(const std::string&)> TextFn(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](const std::string& text) { f.Invoke(text); };
}

}  // namespace

void RegisterBundleResourceDownloadManLua(engine::lua::Registry& r) {
    r.Class<DownloadUtilsTag>("DownloadUtils")
        .Function("Info", [](std::string m) { DownloadUtils::Info(m); })
        .Function("Warn", [](std::string m) { DownloadUtils::Warn(m); })
        .Function("Error", [](std::string m) { DownloadUtils::Error(m); });

    r.Class<ErrorTypeTag>("DownloadEnum.Error_Type")
        .Property("DL_File_Error", [] { return static_cast<int32_t>(DownloadEnum::Error_Type::DL_File_Error); })
        .Property("DL_NetWork_Error", [] { return static_cast<int32_t>(DownloadEnum::Error_Type::DL_NetWork_Error); });

    r.Class<VersionMd5Base>("VersionMd5Base")
        .Field("tmpDownloadFile", &VersionMd5Base::tmpDownloadFile)
        .Method("WriterBundleMd5Info", [](VersionMd5Base& j, std::string line) { j.WriterBundleMd5Info(line); })
        .Method("ReaderBundleMd5Info", [](VersionMd5Base& j) { j.ReaderBundleMd5Info(); })
        .Method("GetMd5", [](VersionMd5Base& j, std::string name) -> std::string {
            auto& m = j.GetResFileVersionMd5Infos();
            auto it = m.find(name);
            return it == m.end() || !it->second ? std::string() : it->second->m_md5;
        });

    r.Class<Man>("BundleResourceDownloadMan")
        .Property("Instance", [] { return Unowned(Man::Instance()); })
        .Field("m_UpdateSuccessCount", &Man::m_UpdateSuccessCount)
        .Field("m_CurrentUpdateDataLength", &Man::m_CurrentUpdateDataLength)
        .Field("m_CurUpdateCompressedLength", &Man::m_CurUpdateCompressedLength)
        .Field("WebModuleBaseUrl", &Man::WebModuleBaseUrl)
        .Field("ServerVesionNum", &Man::ServerVesionNum)
        .Field("startnum", &Man::startnum)
        .Field("Finishnum", &Man::Finishnum)
        .Field("errotnum", &Man::errotnum)
        .InstanceProperty("IsStartDownload", [](const Man& m) { return m.IsStartDownload(); },
                          [](Man& m, bool v) { m.SetIsStartDownload(v); })
        .InstanceProperty("IsOpenSilentDownload", [](const Man& m) { return m.IsOpenSilentDownload(); },
                          [](Man& m, bool v) { m.m_isOpenSilentDownload = v; })
        .InstanceProperty("HasDownloader", [](const Man& m) { return m.m_Downloader != nullptr; })
        .InstanceProperty("m_VersionMd5Base", [](const Man& m) {
            return std::shared_ptr<VersionMd5Base>(std::shared_ptr<void>(), m.m_VersionMd5Base.get());
        })
        .Method("InitDownload", [](Man& m) { m.InitDownload(); })
        .Method("SetDownloadManager", [](Man& m) { m.SetDownloadManager(); })
        .Method("InitWebUrl", [](Man& m, std::string base, std::string version) { m.InitWebUrl(base, version); })
        .Method("InitData", [](Man& m, LuaFunction done, LuaFunction fail) { m.InitData(BoolFn(done), TextFn(fail)); })
        .Method("InitInnerData",
                [](Man& m, LuaFunction done, LuaFunction progress, LuaFunction fail) {
                    Vmx::VersionManager::ProgressCallback p;
                    if (progress) p = [progress](int64_t a, int64_t b, int64_t c) { progress.Invoke(a, b, c); };
                    m.InitInnerData(BoolFn(done), p, TextFn(fail));
                })
        .Method("GetIsNeedUpdate", [](Man& m) { return m.GetIsNeedUpdate(); })
        .Method("SetDownloadModule", [](Man& m, std::vector<int32_t> modules) { m.SetDownloadModule(modules); })
        .Method("SetMaxDownloadNum", [](Man& m, int32_t n) { m.SetMaxDownloadNum(n); })
        .Method("CheckVersion",
                [](Man& m, LuaFunction complete, LuaFunction fail) {
                    std::function<void()> c;
                    if (complete) c = [complete] { complete.Invoke(); };
                    return m.CheckVersion(c, TextFn(fail));
                })
        .Method("OnClearResourceDownloadData", [](Man& m) { m.OnClearResourceDownloadData(); })
        .Method("OnClearUpdateData", [](Man& m) { m.OnClearUpdateData(); })
        .Method("GetCurrentUpdateAllSize", [](Man& m) { return m.GetCurrentUpdateAllSize(); })
        .Method("GetDownloadModuleSizeByModuleData",
                [](Man& m, std::vector<int32_t> modules) { return m.GetDownloadModuleSizeByModuleData(modules); })
        .Method("CheckModuleDownloadByModuleData",
                [](Man& m, std::vector<int32_t> modules) { return m.CheckModuleDownloadByModuleData(modules); })
        .Method("GetRealDownloadSize", [](Man& m) { return m.GetRealDownloadSize(); })
        .Method("GetCurrentResourcePackages", [](Man& m) { return m.GetCurrentResourcePackages(); })
        .Method("GetLoadType", [](Man& m, std::string path) { return m.GetLoadType(path); })
        .Method("GetCurrentDownloadSpeed", [](Man& m) { return m.GetCurrentDownloadSpeed(); })
        .Method("GetCurrentWaitingTaskCount", [](Man& m) { return m.GetCurrentWaitingTaskCount(); })
        .Method("AddDownload", [](Man& m, std::string path, std::string url, std::string md5) {
            return m.AddDownload(path, url, md5);
        })
        .Method("RemoveDownload", [](Man& m, int32_t id) { return m.RemoveDownload(id); })
        .Method("RemoveAllDownloads", [](Man& m) { return m.RemoveAllDownloads(); })
        .Method("RestDownLoadInfo", [](Man& m) { m.RestDownLoadInfo(); })
        .Method("Shutdown", [](Man& m) { m.Shutdown(); })
        .Method("DestoryDownload", [](Man& m) { m.DestoryDownload(); })
        .Method("Update", [](Man& m, float dt) { m.Update(dt); })
        .Method("SetIsOpenSilentDownload", [](Man& m, bool open) { m.SetIsOpenSilentDownload(open); })
        .Method("SetDownloadIsPaused", [](Man& m) { m.SetDownloadIsPaused(); })
        .Method("InitCache", [](Man& m) { m.InitCache(); })
        .Method("GetCurrentDoingDownloadTask", [](Man& m) { m.GetCurrentDoingDownloadTask(); })
        .Method("AddCurrentDoingDownloadTask", [](Man& m) { m.AddCurrentDoingDownloadTask(); })
        .Method("RemoveCurrentDoingDownloadTask", [](Man& m) { m.RemoveCurrentDoingDownloadTask(); })
        .Method("SetProgressAction", [](Man& m, LuaFunction f) {
            if (!f) m.m_currentPrecessAction = nullptr;
            else m.m_currentPrecessAction = [f](int64_t a, int64_t b, int64_t c) { f.Invoke(a, b, c); };
        });
}

}  // namespace angler
