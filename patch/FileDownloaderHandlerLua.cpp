// Script bindings of FileDownloaderHandler: CS.FileDownloaderHandler.New(), Init, ReceiveData
// (a byte string and its length), Clear, Close, IsFinished (read and write) and m_DownloadStream
// (the path of the open file, nil when none is open: scripts cannot hold the file itself).
#include <algorithm>
#include <optional>

#include "engine/lua/Lua.h"
#include "patch/FileDownloaderHandler.h"

namespace angler {

void RegisterFileDownloaderHandlerLua(engine::lua::Registry& r) {
    using H = FileDownloaderHandler;
    r.Class<H>("FileDownloaderHandler")
        .Function("New", [] { return std::make_shared<H>(); })
        .Field("IsFinished", &H::IsFinished)
        .InstanceProperty("m_DownloadStream",
                          [](const H& h) -> std::optional<std::string> {
                              if (!h.m_DownloadStream) return std::nullopt;
                              return h.SavePath();
                          })
        .Method("Init", [](H& h, std::string savePath) { h.Init(savePath); })
        .Method("ReceiveData",
                [](H& h, std::vector<uint8_t> data, int32_t length) {
                    const int32_t n = std::min<int32_t>(length, static_cast<int32_t>(data.size()));
                    return h.ReceiveData(data, n);
                })
        .Method("Clear", [](H& h) { h.Clear(); })
        .Method("Close", [](H& h) { h.Close(); });
}

}  // namespace angler
