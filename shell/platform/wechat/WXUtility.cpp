// WXUtility: the three-step QR flow, its JSON records and the encoder.
#include "shell/platform/wechat/WXUtility.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/AsciiText.h"
#include "engine/core/Debug.h"
#include "engine/net/WebRequest.h"
#include "foundation/util/QString.h"
#include "shell/EnvHelper.h"

namespace angler {

namespace {
const char* kTokenPath = "/cgi-bin/token";
const char* kTicketPath = "/cgi-bin/qrcode/create?access_token=";
const char* kImagePath = "/cgi-bin/showqrcode?ticket=";
const char* kDefaultApiHost = "https://api.weixin.qq.com";
const char* kDefaultImageHost = "https://mp.weixin.qq.com";

std::string& Secret() {
    static std::string s;
    return s;
}

bool IsHttps(std::string_view url) { return engine::StartsWithIgnoreCaseAscii(url, "https://"); }

// The first characters and the length: enough to tell values apart in a log, not to use them.
std::string Masked(std::string_view value) {
    return std::string(value.substr(0, std::min<size_t>(4, value.size() / 4))) + "***(" +
           std::to_string(value.size()) + ")";
}

std::string HostOnly(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return "***";
    const size_t path = url.find_first_of("/?#", scheme + 3);
    return std::string(url.substr(0, path)) + (path == std::string_view::npos ? "" : "/***");
}

std::string Trimmed(const std::vector<uint8_t>& body) {
    return std::string(engine::TrimAscii(std::string_view(reinterpret_cast<const char*>(body.data()), body.size())));
}

// The request's error text, with the query of its address cut out should the text carry it.
std::string SafeError(const engine::WebRequest& req, const std::string& url) {
    std::string text = req.error();
    const size_t q = url.find('?');
    if (q != std::string::npos) {
        const std::string query = url.substr(q);
        for (size_t at; (at = text.find(query)) != std::string::npos;) text.replace(at, query.size(), "");
    }
    return text;
}

// Runs one request to its end; fills `failure` (tagged) or `body`.
struct Step {
    std::shared_ptr<engine::WebRequest> request;
    ~Step() {
        if (request) request->Dispose();
    }
};

std::string Failure(const char* tag, const engine::WebRequest& req, const std::string& url) {
    const std::string text = SafeError(req, url);
    if (!text.empty()) return std::string(tag) + " " + text;
    if (req.result() == engine::WebRequest::Result::Success) return std::string(tag) + " response is empty";
    return std::string(tag) + " " + engine::ToString(req.result());
}

bool Succeeded(const engine::WebRequest& req) {
    if (!req.error().empty() || req.result() != engine::WebRequest::Result::Success) return false;
    const auto* h = req.downloadHandler();
    return h && !h->data().empty();
}

}  // namespace

std::string WXUtility::TokenUrl = std::string(kDefaultApiHost) + kTokenPath;
std::string WXUtility::TicketUrl = std::string(kDefaultApiHost) + kTicketPath;
std::string WXUtility::QrImgUrl = std::string(kDefaultImageHost) + kImagePath;

void WXUtility::SetHosts(const std::string& apiHost, const std::string& imageHost) {
    TokenUrl = apiHost + kTokenPath;
    TicketUrl = apiHost + kTicketPath;
    QrImgUrl = imageHost + kImagePath;
}

void WXUtility::SetAppSecret(std::string secret) { Secret() = std::move(secret); }

std::string WXUtility::UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

std::string WXUtility::TicketBody(const std::string& sceneText) {
    GetTicketPost post;
    post.expire_seconds = 604800;
    post.action_name = "QR_STR_SCENE";
    post.action_info.scene.scene_id = 0;
    post.action_info.scene.scene_str = sceneText;
    nlohmann::ordered_json scene;
    scene["scene_id"] = post.action_info.scene.scene_id;
    scene["scene_str"] = post.action_info.scene.scene_str;
    nlohmann::ordered_json body;
    body["expire_seconds"] = post.expire_seconds;
    body["action_name"] = post.action_name;
    body["action_info"]["scene"] = scene;
    return body.dump();
}

std::string WXUtility::WithoutQuery(std::string_view url) {
    return std::string(url.substr(0, url.find_first_of("?#")));
}

engine::Routine WXUtility::QrFlow(std::string appId, std::string appSecret, Success success, Error error,
                                  std::string sceneName) {
    auto fail = [&](const std::string& message) {
        if (error) error(message);
    };
    for (const auto* u : {&TokenUrl, &TicketUrl, &QrImgUrl}) {
        if (!IsHttps(*u)) {
            fail("[GetToken] refused: " + WithoutQuery(*u) + " is not an https address");
            co_return;
        }
    }
    if (appSecret.empty()) appSecret = Secret();

    // 1. Token.
    GetTokenResponse token;
    {
        const std::string url =
            TokenUrl + "?grant_type=client_credential&appid=" + UrlEncode(appId) + "&secret=" + UrlEncode(appSecret);
        engine::Debug::Log("[GetToken] GET " + WithoutQuery(url));
        Step step{engine::WebRequest::Get(url)};
        co_await step.request->SendWebRequest();
        if (!Succeeded(*step.request)) {
            fail(Failure("[GetToken]", *step.request, url));
            co_return;
        }
        auto reply = nlohmann::json::parse(Trimmed(step.request->downloadHandler()->data()), nullptr, false);
        if (reply.is_object() && reply.value("access_token", nlohmann::json()).is_string()) {
            token.access_token = reply["access_token"].get<std::string>();
            if (reply.contains("expires_in") && reply["expires_in"].is_number_integer())
                token.expires_in = reply["expires_in"].get<int32_t>();
        }
        if (token.access_token.empty()) {
            fail("[GetToken] the reply has no access_token" +
                 (reply.is_object() && reply.contains("errcode") ? " (errcode " + reply["errcode"].dump() + ")"
                                                                 : std::string()));
            co_return;
        }
        engine::Debug::Log(QString::Format("access_token有效时间：{0}秒", token.expires_in));
    }
    co_await engine::NextFrame{};

    // 2. Ticket.
    GetTicketResponse ticket;
    {
        const std::string scene = sceneName.empty() ? "scene_123" : sceneName;
        const std::string body = TicketBody(scene);
        const std::string url = TicketUrl + token.access_token;
        engine::Debug::Log("[GetTicket] POST " + WithoutQuery(url));
        Step step{engine::WebRequest::Post(url, std::vector<uint8_t>(body.begin(), body.end()), "application/json")};
        co_await step.request->SendWebRequest();
        if (!Succeeded(*step.request)) {
            fail(Failure("[GetTicket]", *step.request, url));
            co_return;
        }
        auto reply = nlohmann::json::parse(Trimmed(step.request->downloadHandler()->data()), nullptr, false);
        if (reply.is_object()) {
            if (reply.contains("ticket") && reply["ticket"].is_string()) ticket.ticket = reply["ticket"].get<std::string>();
            if (reply.contains("expire_seconds") && reply["expire_seconds"].is_number_integer())
                ticket.expire_seconds = reply["expire_seconds"].get<int32_t>();
            if (reply.contains("url") && reply["url"].is_string()) ticket.url = reply["url"].get<std::string>();
        }
        if (ticket.ticket.empty()) {
            fail("[GetTicket] the reply has no ticket" +
                 (reply.is_object() && reply.contains("errcode") ? " (errcode " + reply["errcode"].dump() + ")"
                                                                 : std::string()));
            co_return;
        }
        engine::Debug::Log("获取到的ticket：" + Masked(ticket.ticket));
        engine::Debug::Log(QString::Format("有效时间：{0}秒", ticket.expire_seconds));
        engine::Debug::Log("url：" + HostOnly(ticket.url));
    }

    // 3. Image.
    {
        const std::string url = QrImgUrl + UrlEncode(ticket.ticket);
        engine::Debug::Log("[GetQRImg] GET " + WithoutQuery(url));
        Step step{engine::WebRequest::Get(url)};
        co_await step.request->SendWebRequest();
        if (!Succeeded(*step.request)) {
            fail(Failure("[GetQRImg]", *step.request, url));
            co_return;
        }
        auto image = engine::Object::Create<engine::Texture2D>(2, 2);
        std::string why;
        const auto bytes = step.request->downloadHandler()->data();
        if (!image->LoadImage(bytes, &why)) {
            engine::Object::DestroyImmediate(image.As<engine::Object>());
            fail("[GetQRImg] the image does not decode: " + why);
            co_return;
        }
        if (success) success(image);
    }
}

void WXUtility::GetTexture(const std::string& appId, const std::string& appSecret, Success success, Error error,
                           const std::string& sceneName) {
    engine::Routine flow = QrFlow(appId, appSecret, std::move(success), std::move(error), sceneName);
    if (engine::Component* main = EnvHelper::MainBehaviour().get()) {
        main->StartCoroutine(std::move(flow));
    } else {
        engine::StartRoutine(std::move(flow));
    }
}

void WXUtility::ResetStatics() {
    SetHosts(kDefaultApiHost, kDefaultImageHost);
    Secret().clear();
}

}  // namespace angler
