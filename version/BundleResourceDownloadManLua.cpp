// Script bindings of the bundle version manager.
#include "version/BundleResourceDownloadManLua.h"

#include "engine/lua/Lua.h"
#include "version/BundleResourceDownloadMan.h"
#include "version/DownloadUtils.h"
#include "version/VersionManager.h"

namespace angler {
namespace {

using engine::lua::LuaFunction;
using Man = BundleResourceDownloadMan;
using DownloadUtils::ChannelDownloadHandler;
using DownloadUtils::DownloadArgs;
using DownloadUtils::DownloaderManager;

// Empty tag types. Registry::Class needs a C++ type for each script class, and neither
// DownloadUtils (a namespace) nor the Error_Type table has an object behind it, so these tags only
// give the registrations a distinct type and are never instantiated here.
struct DownloadUtilsTag {};
struct ErrorTypeTag {};

// The singleton lives until exit, so a non-owning handle never dangles.
std::shared_ptr<Man> Unowned(Man* p) { return std::shared_ptr<Man>(std::shared_ptr<void>(), p); }

// A script function in one of the manager's argument slots (m_SuccessAction, m_FailureAction). The
// slot reads back as that function; a slot the host filled reads as nil.
struct LuaArgsAction {
    // A named struct rather than a lambda, because ScriptAction finds the script function again by
    // asking the std::function for exactly this type.
    LuaFunction f;
    // The script gets its own heap copy of the record, so it may keep it after the handler that
    // passed the reference has returned.
    void operator()(const DownloadArgs& args) const { f.Invoke(std::make_shared<DownloadArgs>(args)); }
};
// std::function::target returns null unless the stored callable is exactly a LuaArgsAction. An
// empty slot, or one holding some other callable such as a plain lambda, therefore gives an empty
// LuaFunction.
LuaFunction ScriptAction(const Man::ArgsAction& slot) {
    const auto* a = slot.target<LuaArgsAction>();
    return a ? a->f : LuaFunction{};
}
// A nil function must become an empty std::function, not a wrapper around nothing. Callers test
// the slot for emptiness before they call it, and a wrapper would pass that test.
Man::ArgsAction ToAction(const LuaFunction& f) {
    if (!f) return nullptr;
    return LuaArgsAction{f};
}

// The manager's downloader as scripts see it (m_Downloader). Each call finds the manager's current
// downloader and acts only while it is the one this face was made for: after Shutdown (or a new
// manager) a kept face answers as if there were none (-1, 0, false), it never reaches a freed one.
struct DownloaderFace {
    // The address of the downloader this face was made for. It serves only for comparison in Get
    // and is never dereferenced, since the object may be gone by the time a script uses the face.
    const DownloaderManager* made = nullptr;
    DownloaderManager* Get() const {
        // HasInstance is asked first, so a face kept by a script past the manager's life does not
        // call Instance just to answer a query.
        if (!Man::HasInstance()) return nullptr;
        DownloaderManager* d = Man::Instance()->m_Downloader.get();
        // A face made without a downloader, or one whose manager now holds none, also ends in
        // null: either the comparison fails, or both sides are null and d itself is returned.
        // Callers therefore need just one null test.
        return d == made ? d : nullptr;
    }
};

// This and the adapters below turn a script function into the manager's callback types. Nil
// becomes an empty std::function, so that checks such as "if (finish)" in the manager skip it.
// Otherwise the lambda holds a copy of the LuaFunction, which keeps the script function referenced
// for as long as the manager keeps the callback.
std::function<void(bool)> BoolFn(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](bool ok) { f.Invoke(ok); };
}
// The single text is a file name, a path or an error message, depending on the caller.
// DownloadUtils.DownloadFile uses it for the saved path, InitData for the failure text.
std::function<void(const std::string&)> TextFn(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](const std::string& text) { f.Invoke(text); };
}

// The three numbers reach the script in the order of Man::ProgressAction: finished length, size of
// the whole set, speed.
Man::ProgressAction ProgressFn(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](int64_t a, int64_t b, int64_t c) { f.Invoke(a, b, c); };
}
// For callbacks without arguments, such as the finish of a download pass. The script learns only
// that it happened, so success and failure need separate functions.
std::function<void()> VoidFn(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f] { f.Invoke(); };
}
// (path, error); nil for an empty text, as the scripts test for nil.
Man::ErrorAction PairFn(const LuaFunction& f) {
    if (!f) return nullptr;
    // CheckDownloadFile reports success as two empty texts, which reach the script as (nil, nil).
    // An empty path with an error text arrives as (nil, text), so a script must test the second
    // argument to detect a failure, not the first.
    return [f](const std::string& a, const std::string& b) {
        // The conversion to optional is what makes the difference: an empty std::string would
        // arrive as "", which is true in a Lua condition.
        auto opt = [](const std::string& t) { return t.empty() ? std::nullopt : std::optional<std::string>(t); };
        f.Invoke(opt(a), opt(b));
    };
}
// Unlike PairFn, the error text is passed on as it is, so without an error the script receives ""
// and not nil. Scripts should decide by the first argument, the bool.
Man::FinishAction FinishFn(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](bool ok, const std::string& error) { f.Invoke(ok, error); };
}

// The version manager's script face: the queries and steps scripts call through the manager.
void RegisterVersionManagerLua(engine::lua::Registry& r) {
    using Vm = Vmx::VersionManager;
    // Scripts reach the instance through the manager's m_VersionManager property. Some members
    // appear under two names: mCurrentVersionDir and CurrentVersionDir read and write the same
    // string. MaxDownloadNum sets m_MaxDownloadNum, which OnDownloadFailure takes as the retry
    // budget for a file that is not in the current download set, so a change affects budgets
    // created afterwards and not those already running. GetFileMD5 is called without an instance,
    // while CheckIsUpdaterFile is a method to the script although it ignores the object.
    r.Class<Vm>("Vmx.VersionManager")
        .Function("GetFileMD5", [](std::string path) { return Vm::GetFileMD5(path); })
        .Field("mCurrentVersionDir", &Vm::mCurrentVersionDir)
        .Field("CurrentDownloadModule", &Vm::CurrentDownloadModule)
        .Field("m_IsNeedUpdate", &Vm::m_IsNeedUpdate)
        .Field("m_ResourceAllSize", &Vm::m_ResourceAllSize)
        .Field("m_RealCurrentSize", &Vm::m_RealCurrentSize)
        .InstanceProperty("ServerVersionDWURL", [](const Vm& v) { return v.m_ServerVersionDwUrl; },
                          [](Vm& v, std::string url) { v.m_ServerVersionDwUrl = url; })
        .InstanceProperty("CurrentVersionDir", [](const Vm& v) { return v.mCurrentVersionDir; },
                          [](Vm& v, std::string dir) { v.mCurrentVersionDir = dir; })
        .InstanceProperty("MaxDownloadNum", [](const Vm& v) { return v.m_MaxDownloadNum; },
                          [](Vm& v, int32_t n) { v.m_MaxDownloadNum = n; })
        .Method("GetLoadType", [](Vm& v, std::string name) { return v.GetLoadType(name); })
        .Method("GetVersionType", [](Vm& v, std::string name) { return v.GetVersionType(name); })
        .Method("GetIsNeedUpdate", [](Vm& v) { return v.GetIsNeedUpdate(); })
        .Method("GetUpdateResourceAllCount", [](Vm& v) { return v.GetUpdateResourceAllCount(); })
        .Method("GetRealDownloadSize", [](Vm& v) { return v.GetRealDownloadSize(); })
        .Method("GetDownloadAllSize", [](Vm& v) { return v.GetDownloadAllSize(); })
        .Method("GetCurrentResourcePackages", [](Vm& v) { return v.GetCurrentResourcePackages(); })
        .Method("CheckIsUpdaterFile", [](Vm&, std::string name) { return Vm::CheckIsUpdaterFile(name); })
        .Method("SetDownloadInfo", [](Vm& v) { v.SetDownloadInfo(); })
        .Method("CheckGameVersion", [](Vm& v) { v.CheckGameVersion(); })
        .Method("CulDownloadFilesInfo", [](Vm& v) { v.CulDownloadFilesInfo(); })
        .Method("CulDownloadFilesSize", [](Vm& v) { v.CulDownloadFilesSize(); })
        .Method("CheckLocalVersion", [](Vm& v) { return v.CheckLocalVersion(); })
        .Method("CheckServerLocalVersion", [](Vm& v) { return v.CheckServerLocalVersion(); })
        .Method("CheckPlatformFile", [](Vm& v) { return v.CheckPlatformFile(); })
        .Method("ClearOldInnerFile", [](Vm& v) { v.ClearOldInnerFile(); })
        .Method("UpdateLocalResource", [](Vm& v) { v.UpdateLocalResource(); })
        .Method("ChackCache", [](Vm& v) { v.ChackCache(); })
        .Method("Clean", [](Vm& v) { v.Clean(); })
        .Method("Clear", [](Vm& v) { v.Clear(); })
        .Method("InitVersionData", [](Vm& v) { v.InitVersionData(); })
        .Method("InitVersionInfo", [](Vm& v) { v.InitVersionInfo(); })
        .Method("MakeLocalResourceListFile", [](Vm& v, LuaFunction done) { v.MakeLocalResourceListFile(BoolFn(done)); })
        .Method("CopyInnerToResMakeVersion", [](Vm& v) { v.CopyInnerToResMakeVersion(); })
        .Method("CopyInnerFileToLocalFile", [](Vm& v, std::string name, LuaFunction done, LuaFunction fail) {
            // Both callbacks take one text. Nil is allowed for either and arrives as an empty
            // callback.
            v.CopyInnerFileToLocalFile(name, TextFn(done), TextFn(fail));
        });
}

}  // namespace

// Registers the script classes one after another on the given registry. The lambdas convert
// between script values and the manager's types, and the work itself stays in the classes they
// call. A name or argument order changed here changes what scripts see, even if the C++ side still
// compiles.
void RegisterBundleResourceDownloadManLua(engine::lua::Registry& r) {
    r.Class<DownloadUtilsTag>("DownloadUtils")
        .Function("Info", [](std::string m) { DownloadUtils::Info(m); })
        .Function("Warn", [](std::string m) { DownloadUtils::Warn(m); })
        .Function("Error", [](std::string m) { DownloadUtils::Error(m); })
        .Function("DownloadFile",
                  [](std::string url, std::string path, LuaFunction ok, LuaFunction fail, std::string md5) {
                      // The script order here is url before path.
                      // BundleResourceDownloadMan.StartDownloadFile and both AddDownload methods
                      // take path before url, and since both are strings a swap is not caught by
                      // the types.
                      DownloadUtils::DownloadFile(url, path, TextFn(ok), VoidFn(fail), md5);
                  });
    RegisterVersionManagerLua(r);

    // The enum values are exposed as plain integers through getters, so a script can compare them
    // with numbers but cannot assign them.
    r.Class<ErrorTypeTag>("DownloadEnum.Error_Type")
        .Property("DL_File_Error", [] { return static_cast<int32_t>(DownloadEnum::Error_Type::DL_File_Error); })
        .Property("DL_NetWork_Error", [] { return static_cast<int32_t>(DownloadEnum::Error_Type::DL_NetWork_Error); });

    // The instance is the manager's journal, reached through m_VersionMd5Base. WriterBundleMd5Info
    // takes a whole line in the form OnDownloadSuccess builds: name, tab, MD5.
    r.Class<VersionMd5Base>("VersionMd5Base")
        .Field("tmpDownloadFile", &VersionMd5Base::tmpDownloadFile)
        .Method("WriterBundleMd5Info", [](VersionMd5Base& j, std::string line) { j.WriterBundleMd5Info(line); })
        .Method("ReaderBundleMd5Info", [](VersionMd5Base& j) { j.ReaderBundleMd5Info(); })
        .Method("GetMd5", [](VersionMd5Base& j, std::string name) -> std::string {
            // The lookup uses find and not operator[], so asking for an unknown name leaves the
            // journal map unchanged.
            auto& m = j.GetResFileVersionMd5Infos();
            auto it = m.find(name);
            // A missing name, a null entry and an entry whose MD5 is empty all read as "", so a
            // script cannot tell them apart.
            return it == m.end() || !it->second ? std::string() : it->second->m_md5;
        });

    RegisterVersionListsLua(r);

    // The record type handed to the functions in m_SuccessAction and m_FailureAction. Scripts see
    // the copy made by LuaArgsAction, so writing to a field does not reach the record the manager
    // goes on using.
    r.Class<DownloadArgs>("DownloadArgs")
        .Field("DownloadSerialId", &DownloadArgs::DownloadSerialId)
        .Field("FullSavePath", &DownloadArgs::FullSavePath)
        .Field("FullUrl", &DownloadArgs::FullUrl)
        .Field("HashMD5", &DownloadArgs::HashMD5)
        .Field("ErrorMsg", &DownloadArgs::ErrorMsg)
        .Field("MCheckingResult", &DownloadArgs::MCheckingResult)
        .InstanceProperty("Handler", [](const DownloadArgs& a) { return a.Handler; })
        .Method("GetDownloadSize", [](const DownloadArgs& a) { return a.GetDownloadSize(); })
        .Method("GetLength", [](const DownloadArgs& a) { return a.GetLength(); })
        .Method("DownloadBytes", [](const DownloadArgs& a) { return a.DownloadBytes(); });

    // A script gets such an object from the Handler property of a DownloadArgs record.
    r.Class<ChannelDownloadHandler>("ChannelDownloadHandler")
        .Field("m_DownloadSerialId", &ChannelDownloadHandler::m_DownloadSerialId)
        .Field("m_FullUrl", &ChannelDownloadHandler::m_FullUrl)
        .Field("m_HashCode", &ChannelDownloadHandler::m_HashCode)
        .Field("m_FullSavePath", &ChannelDownloadHandler::m_FullSavePath)
        .Field("m_CheckHashCode", &ChannelDownloadHandler::m_CheckHashCode)
        .Method("IsDownloadFile", [](const ChannelDownloadHandler& h) { return h.IsDownloadFile(); })
        .Method("IsDownloadMemory", [](const ChannelDownloadHandler& h) { return h.IsDownloadMemory(); })
        .Method("IsCheckHashCode", [](ChannelDownloadHandler& h) { return h.IsCheckHashCode(); })
        .Method("StreamLength", [](const ChannelDownloadHandler& h) { return h.StreamLength(); })
        .Method("AsReceiveFile",
                [](ChannelDownloadHandler& h, std::vector<uint8_t> data) {
                    // The bytes were converted into a vector that belongs to this call, so the
                    // pointer is valid only until the call returns.
                    return h.AsReceiveFile(data.data(), data.size());
                })
        .Method("AsReceiveData", [](ChannelDownloadHandler& h, std::vector<uint8_t> data) {
            // As with AsReceiveFile, the buffer ends with the call.
            return h.AsReceiveData(data.data(), data.size());
        });

    // Scripts know this type as DownloaderManager, but the object behind it is the face and not
    // the downloader. Each method has to call Get again and test the result. Holding the pointer
    // from one call to the next would defeat the check against the current downloader.
    r.Class<DownloaderFace>("DownloaderManager")
        .Method("AddDownload",
                [](DownloaderFace& f, std::string path, std::string url, std::string md5) {
                    DownloaderManager* d = f.Get();
                    // -1 is also the id StartDownloadFile treats as a refused download, so scripts
                    // need one test for both cases. A download added here gets no callback pair in
                    // the manager. Its events are dropped by the manager's handlers at Find,
                    // unless the same path and URL are already tracked there.
                    return d ? d->AddDownload(path, url, md5) : -1;
                })
        .Method("RemoveDownload",
                [](DownloaderFace& f, int32_t id) {
                    DownloaderManager* d = f.Get();
                    // False stands for "no downloader" as well as for the downloader's own
                    // refusal; IsAlive tells the two apart.
                    return d ? d->RemoveDownload(id) : false;
                })
        .Method("RemoveAllDownloads",
                [](DownloaderFace& f) {
                    DownloaderManager* d = f.Get();
                    // Without a downloader nothing can be removed, so the count is 0.
                    return d ? d->RemoveAllDownloads() : 0;
                })
        .Method("GetCurrentDownloadingTaskCount",
                [](DownloaderFace& f) {
                    DownloaderManager* d = f.Get();
                    return d ? d->GetCurrentDownloadingTaskCount() : 0;
                })
        .Method("GetCurrentWaitingTaskCount",
                [](DownloaderFace& f) {
                    DownloaderManager* d = f.Get();
                    return d ? d->GetCurrentWaitingTaskCount() : 0;
                })
        .Method("GetCurrentSumDownloadLength",
                [](DownloaderFace& f) {
                    DownloaderManager* d = f.Get();
                    return d ? d->GetCurrentSumDownloadLength() : uint64_t{0};
                })
        .InstanceProperty("IsAlive", [](const DownloaderFace& f) { return f.Get() != nullptr; });


    // The main script class; "Instance" is the way in. Fields are read and written directly, with
    // no notice to the manager. Assigning the IsOpenSilentDownload property likewise only sets the
    // flag, whereas the SetIsOpenSilentDownload method goes through the manager's own function.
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
        .InstanceProperty(
            "IsStartDownload", [](const Man& m) { return m.IsStartDownload(); },
            [](Man& m, bool v) { m.SetIsStartDownload(v); })
        .InstanceProperty(
            "IsOpenSilentDownload", [](const Man& m) { return m.IsOpenSilentDownload(); },
            [](Man& m, bool v) { m.m_isOpenSilentDownload = v; })
        .InstanceProperty("HasDownloader", [](const Man& m) { return m.m_Downloader != nullptr; })
        .InstanceProperty("m_Downloader",
                          [](const Man& m) -> std::shared_ptr<DownloaderFace> {
                              // Without a downloader the script gets a null handle instead of a
                              // face that would answer -1, 0 or false.
                              if (!m.m_Downloader) return nullptr;
                              // Each read makes a new face bound to the downloader of that moment.
                              // A script that keeps one across a Shutdown must read the property
                              // again to reach a later downloader.
                              return std::make_shared<DownloaderFace>(DownloaderFace{m.m_Downloader.get()});
                          })
        .InstanceProperty(
            "m_SuccessAction", [](const Man& m) { return ScriptAction(m.m_SuccessAction); },
            [](Man& m, LuaFunction f) { m.m_SuccessAction = ToAction(f); })
        .InstanceProperty(
            "m_FailureAction", [](const Man& m) { return ScriptAction(m.m_FailureAction); },
            [](Man& m, LuaFunction f) { m.m_FailureAction = ToAction(f); })
        // A table of copies; assigning a table replaces the list.
        .InstanceProperty(
            "m_TaskDoingInfoLst",
            [](const Man& m) {
                std::vector<std::shared_ptr<TaskInfo>> out;
                // Each record is copied, so changing a field of a returned element leaves the
                // manager's list as it was. To change the list, a script edits the table and
                // assigns it back.
                for (const auto& t : m.m_TaskDoingInfoLst) out.push_back(std::make_shared<TaskInfo>(t));
                return out;
            },
            [](Man& m, std::vector<std::shared_ptr<TaskInfo>> list) {
                m.m_TaskDoingInfoLst.clear();
                // Null entries are skipped, so a list of A, null, B leaves two records. The values
                // are copied in and stay independent of the script's objects.
                for (const auto& t : list)
                    if (t) m.m_TaskDoingInfoLst.push_back(*t);
            })
        .InstanceProperty("m_VersionMd5Base",
                          [](const Man& m) {
                              // The aliasing constructor on an empty shared_ptr gives a handle
                              // that owns nothing: the manager's unique_ptr stays the only owner,
                              // and dropping the script's handle deletes nothing.
                              return std::shared_ptr<VersionMd5Base>(std::shared_ptr<void>(),
                                                                     m.m_VersionMd5Base.get());
                          })
        .Method("InitDownload", [](Man& m) { m.InitDownload(); })
        .Method("SetDownloadManager", [](Man& m) { m.SetDownloadManager(); })
        .Method("InitWebUrl",
                [](Man& m, std::string base, std::string version) { m.InitWebUrl(base, version); })
        .Method("InitData",
                [](Man& m, LuaFunction done, LuaFunction fail) { m.InitData(BoolFn(done), TextFn(fail)); })
        .Method("InitInnerData",
                [](Man& m, LuaFunction done, LuaFunction progress, LuaFunction fail) {
                    Vmx::VersionManager::ProgressCallback p;
                    // p stays empty when the script passes no progress function, for the same
                    // reason as in the adapters above.
                    if (progress)
                        p = [progress](int64_t a, int64_t b, int64_t c) { progress.Invoke(a, b, c); };
                    m.InitInnerData(BoolFn(done), p, TextFn(fail));
                })
        .Method("GetIsNeedUpdate", [](Man& m) { return m.GetIsNeedUpdate(); })
        .Method("SetDownloadModule",
                [](Man& m, std::vector<int32_t> modules) { m.SetDownloadModule(modules); })
        .Method("SetMaxDownloadNum", [](Man& m, int32_t n) { m.SetMaxDownloadNum(n); })
        .Method("CheckVersion",
                [](Man& m, LuaFunction complete, LuaFunction fail) {
                    std::function<void()> c;
                    // The completion callback is optional and carries no result. What CheckVersion
                    // itself returns goes straight back to the script.
                    if (complete) c = [complete] { complete.Invoke(); };
                    return m.CheckVersion(c, TextFn(fail));
                })
        .Method("OnClearResourceDownloadData", [](Man& m) { m.OnClearResourceDownloadData(); })
        .Method("OnClearUpdateData", [](Man& m) { m.OnClearUpdateData(); })
        .Method("GetCurrentUpdateAllSize", [](Man& m) { return m.GetCurrentUpdateAllSize(); })
        .Method(
            "GetDownloadModuleSizeByModuleData",
            [](Man& m, std::vector<int32_t> modules) { return m.GetDownloadModuleSizeByModuleData(modules); })
        .Method(
            "CheckModuleDownloadByModuleData",
            [](Man& m, std::vector<int32_t> modules) { return m.CheckModuleDownloadByModuleData(modules); })
        .Method("GetRealDownloadSize", [](Man& m) { return m.GetRealDownloadSize(); })
        .Method("GetCurrentResourcePackages", [](Man& m) { return m.GetCurrentResourcePackages(); })
        .Method("GetLoadType", [](Man& m, std::string path) { return m.GetLoadType(path); })
        .Method("GetCurrentDownloadSpeed", [](Man& m) { return m.GetCurrentDownloadSpeed(); })
        .Method("GetCurrentWaitingTaskCount", [](Man& m) { return m.GetCurrentWaitingTaskCount(); })
        .Method("AddDownload", [](Man& m, std::string path, std::string url,
                                  std::string md5) { return m.AddDownload(path, url, md5); })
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
        .InstanceProperty("m_VersionManager", [](const Man& m) {
            // A non-owning handle like the one for m_VersionMd5Base. Ownership must stay with the
            // manager, or the script's garbage collector would delete the version manager.
            return std::shared_ptr<Vmx::VersionManager>(std::shared_ptr<void>(), m.m_VersionManager.get());
        })
        .Method("StartDownloadFile",
                [](Man& m, std::string path, std::string url, std::string md5, LuaFunction ok, LuaFunction fail) {
                    // These callbacks receive two texts instead of a DownloadArgs record: path and
                    // URL on success, path and error on failure. When the download is refused, the
                    // failure function has already run by the time -1 is returned, so a script
                    // must not handle the same refusal twice.
                    return m.StartDownloadFile(
                        path, url, md5,
                        [ok](const DownloadArgs& a) { ok.Invoke(a.FullSavePath, a.FullUrl); },
                        [fail](const DownloadArgs& a) { fail.Invoke(a.FullSavePath, a.ErrorMsg); });
                })
        .Method("DownloadFiles", [](Man& m, LuaFunction progress, LuaFunction finish, LuaFunction error) {
            // Exactly one set of callbacks belongs to the pass. The error function goes through
            // PairFn, so an empty path or error arrives as nil.
            m.DownloadFiles(ProgressFn(progress), VoidFn(finish), PairFn(error));
        })
        .Method("DownloadFilesBySubIndex",
                [](Man& m, int32_t module, LuaFunction progress, LuaFunction finish, LuaFunction error) {
                    // Same callbacks as DownloadFiles, but limited to one module and without
                    // dropping the downloads already running.
                    m.DownloadFilesBySubIndex(module, ProgressFn(progress), VoidFn(finish), PairFn(error));
                })
        .Method("CheckDownloadFile", [](Man& m, LuaFunction f) { m.CheckDownloadFile(PairFn(f)); })
        .Method("CopyToBase", [](Man& m, LuaFunction progress, LuaFunction finish) {
            std::function<void(float)> p;
            // The progress of the move is a single float, unlike the three integers of the
            // download progress.
            if (progress) p = [progress](float v) { progress.Invoke(v); };
            m.CopyToBase(p, FinishFn(finish));
        })
        .Method("SaveMoveFileState", [](Man& m, bool moving) { return m.SaveMoveFileState(moving); })
        .Method("ReMakeVersion", [](Man& m, std::vector<std::string> names, LuaFunction finish) {
            Vmx::VersionManager::MovedMap moved;
            // Only the keys come from the script, each with the value 0. A name listed twice gives
            // one entry: "a", "b", "a" becomes a and b.
            for (auto& n : names) moved[n] = 0;
            m.ReMakeVersion(std::move(moved), FinishFn(finish));
        })
        .Method("CleanLocalResData", [](Man& m, std::vector<std::string> names) { m.CleanLocalResData(names); })
        .Method("SetProgressAction", [](Man& m, LuaFunction f) {
            // Nil removes the progress function, which also stops the reports the event handlers
            // send, since they test the slot first. DownloadFiles and DownloadFilesBySubIndex
            // overwrite whatever is set here.
            if (!f)
                m.m_currentPrecessAction = nullptr;
            else
                m.m_currentPrecessAction = [f](int64_t a, int64_t b, int64_t c) { f.Invoke(a, b, c); };
        });
}

}  // namespace angler
