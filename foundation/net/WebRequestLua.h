// WebRequestLua: the scripts' own web request, CS.WebRequest, over the engine's request, so that a
// script can make a request of its own and attach an HttpDownloadHandler to it.
//   CS.WebRequest.Get(url)                      a GET whose body is kept in memory
//   CS.WebRequest.Post(url, body, contentType)  a POST of the text, its reply kept in memory
//   CS.WebRequest.Create(url, method)           no download handler until the script sets one
//   req:SetRequestHeader(name, value), req:GetRequestHeader(name), req.timeout (whole seconds, 0:
//   none), req.downloadHandler (set: an HttpDownloadHandler or nil; read: that handler, or for the
//   memory form a DownloadHandlerBuffer whose text and data read the body once the request is done)
//   -- all before sending, as the engine's request demands (later: a script error);
//   req:SendWebRequest() (once) returns a ScriptOperation that a script routine can yield; a sent
//   request lives until it has ended, even when the script keeps only the operation;
//   req.isDone, req.result ("InProgress", "Success", "ConnectionError", "ProtocolError",
//   "DataProcessingError"), req.error (nil when none), req.responseCode, req.downloadedBytes,
//   req.downloadProgress, req:GetResponseHeader(name), req.url; req:Abort(), req:Dispose().
// A disposed request reads as done with ConnectionError "Request aborted" (unless it had ended
// already), refuses to be sent, and never calls its handler's script function again.
// Main thread only: the request belongs to the thread that sends it (the scripts' main thread) and
// its HttpDownloadHandler is called at that thread's frame polls, never on the network thread.
// Does not offer the engine's file handler or uploads beyond the POST form, and does not retry.
#pragma once

namespace engine::lua {
class Registry;
}

namespace angler {

// Needs RegisterWebRequestUtilityLua (HttpDownloadHandler) and RegisterYieldersLua (ScriptOperation).
void RegisterWebRequestLua(engine::lua::Registry& r);

}  // namespace angler
