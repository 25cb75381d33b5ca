// WebRequestUtilityLua: the scripts' view of the web-request utility and of the download handler
// that scripts attach to requests of their own, under CS:
//   WebRequestUtility: Get, GetBytesAsync, Download, DownloadFileAsync, DownloadFileAsyncNative, Post
//   (started at once, calling back on the main thread); WaitGet, DownloadFile (with a callback) and
//   DownloadFileAppend, which return a ScriptRoutine for a script routine to yield (it runs then, and
//   the script goes on when it has ended); GetSync, GetBytes (error, result), DownloadSync and
//   DownloadFile (address, target) (error); ApplyAddressRule. Errors are nil on success.
//   HttpDownloadHandler: New(function(name, bytes, count, length) ... end), bufferSize, contentLength,
//   GetData. The script's answer to "tran" lets the transfer go on only when it is true.
// Main thread only: a handler event raised on another thread is handed to the main thread (the
// transfer goes on unless an earlier answer stopped it); no Lua function runs anywhere else.
// Does not offer GetSpriteAsync (sprites are not script objects yet).
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

void RegisterWebRequestUtilityLua(engine::lua::Registry& r);

}  // namespace angler
