// The server-list fetch of a patch pass: reuse of the held list, the request, the parse.
#include "patch/UpdateVersionOperation.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <system_error>

#include "foundation/log/Log.h"
#include "foundation/util/StringUtils.h"
#include "patch/DovAsset.h"
#include "patch/DownloadSystem.h"
#include "shell/config/ResourceLoaderConfig.h"

namespace angler {

namespace {
// Runs one server-list fetch as a polled state machine: it requests the list, hands the body to a
// worker thread for parsing and comparing, and delivers the result from a later Update. Steps go
// LoadVersion, CheckVersion, ParseVersion, Done, and Update drops into the next step within the
// same call when nothing has to be waited for. Both threads share one Parse block: its answer is
// written before done is stored with release, and Update reads it only after loading done with
// acquire. The download sets are used on the main thread alone, for the snapshot beforehand and
// for accepting the list afterwards.
std::function<void()>& ParseGate() {
    static std::function<void()> gate;
    return gate;
}
}  // namespace

void UpdateVersionOperation::SetParseGateForTests(std::function<void()> gate) {
    ParseGate() = std::move(gate);
}

struct UpdateVersionOperation::Parse {
    std::function<void()> gate;
    std::vector<uint8_t> bytes;
    int format = 0;  // ParseBytes' forceVerNo for the list format at the start
    ModuleDownloadSets::LocalSnapshot local;
    std::shared_ptr<PatchVersionInfo> list;  // the answer: a parsed list, or none
    std::optional<ModuleDownloadSets::PreparedCompare> prepared;
    std::atomic<bool> done{false};
};

UpdateVersionOperation::~UpdateVersionOperation() {
    // Destroying a std::thread that is still joinable terminates the process, so an unfinished
    // parse is waited for here.
    if (worker_.joinable()) worker_.join();
}

void UpdateVersionOperation::StartParse(std::vector<uint8_t> bytes) {
    auto parse = std::make_shared<Parse>();
    parse->bytes = std::move(bytes);
    switch (DovAsset::GetVersionFileFormat()) {
        case DovAsset::VersionFileType::V2:
            parse->format = 2;
            break;
        case DovAsset::VersionFileType::V1:
            parse->format = 1;
            break;
        default:
            parse->format = 0;
            break;
    }
    // Taken before the worker starts, so the compare reads this snapshot and not the live local
    // list, which the main thread may go on changing.
    parse->local = sets_.SnapshotLocal();
    parse->gate = ParseGate();
    parse_ = parse;
    auto work = [parse] {
        if (parse->gate) parse->gate();
        auto list = std::make_shared<PatchVersionInfo>();
        // An exception leaving a thread function would end the process. It becomes an empty answer
        // instead, which Update reports as Failed, just like a ParseBytes that returns false.
        try {
            if (list->ParseBytes(parse->bytes, parse->format)) {
                // The compare has to come before the next line, whose move leaves the local list
                // pointer empty.
                parse->prepared = ModuleDownloadSets::PrepareCompare(*list, parse->local);
                parse->list = std::move(list);
            }
        } catch (const std::exception& e) {
            Log::Error("{0}", std::string("[UpdateVersionOperation] ") + e.what());
            parse->list.reset();
            parse->prepared.reset();
        }
        parse->local = {};  // the entry handles go here, not on the main thread
        parse->done.store(true, std::memory_order_release);
    };
    try {
        // Linux applies PRIO_PROCESS with a thread id to that one thread, so the nice value of 10
        // does not slow the caller.
        worker_ = std::thread([work] {
            // Behind the game's thread for the processor: the frame loop never waits for this work.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
            work();
        });
    } catch (const std::system_error& e) {
        Log::Warn("{0}", std::string("no worker for the server list's parse, parsing in the frame: ") + e.what());
        work();
    }
}

void UpdateVersionOperation::End(EOperationStatus status, std::optional<std::string> error) {
    request_.Dispose();
    _steps = ESteps::Done;
    Error = std::move(error);
    Status = status;
}

void UpdateVersionOperation::Update() {
    if (_steps == ESteps::LoadVersion) {
        const auto& held = sets_.ServerList();
        // With "1.2" held and "1.2" asked for, the operation succeeds without a request and the
        // sets keep the list and compare they have.
        if (held && held->ToString() == DownloadSystem::ServerVersion) {
            Log::Info("{0}", "版本号没变，直接用缓存的版本信息");
            End(EOperationStatus::Succeed);
            return;
        }
        // Version "1.2" gives base + "1.2/" + list name. Nothing is inserted between base and
        // version, so the base must bring its own trailing slash.
        std::string url = DownloadSystem::ServerBaseUrl + DownloadSystem::ServerVersion + "/" +
                          std::string(ResourceLoaderConfig::GetVersionName(DovAsset::GetVersionFileFormat()));
        // The tick makes the address differ between fetches, so a cache keyed by the full address
        // does not answer with an older list.
        if (DownloadSystem::IsAddNowTick) url += "?" + std::to_string(NowTick());
        request_.SendRequest(url, _timeout);
        _steps = ESteps::CheckVersion;
    }
    if (_steps == ESteps::CheckVersion) {
        if (!request_.IsDone()) return;
        if (request_.HasError()) {
            // The error text is built as an argument, before End disposes the request; after that
            // GetError would return an empty string.
            End(EOperationStatus::Failed, request_.GetError());
            return;
        }
        auto data = request_.GetData();
        if (!data) {
            End(EOperationStatus::Failed, "解析服务器版本出错,URL:" + Vmx::StringUtils::RedactUrl(request_.URL));
            return;
        }
        StartParse(std::move(*data));
        request_.Dispose();  // the address stays for the error text
        _steps = ESteps::ParseVersion;
    }
    // The step is tested first because parse_ is null before a parse starts and again once its
    // answer has been taken.
    if (_steps != ESteps::ParseVersion || !parse_->done.load(std::memory_order_acquire)) return;
    worker_.join();
    auto parse = std::move(parse_);
    parse_.reset();
    if (parse->list) {
        sets_.AcceptServerList(std::move(parse->list), std::move(parse->prepared));
        End(EOperationStatus::Succeed);
    } else {
        End(EOperationStatus::Failed, "解析服务器版本出错,URL:" + Vmx::StringUtils::RedactUrl(request_.URL));
    }
}

}  // namespace angler
