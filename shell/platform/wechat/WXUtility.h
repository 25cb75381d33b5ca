// WXUtility: obtains a WeChat official-account QR-code image for a scene text in three HTTPS steps
// (access token, QR ticket, image) as a frame routine on the main component, and hands the image to
// the scripts. Every GetTexture call runs its own routine; routines share only the three addresses.
//
// Secrets: the application secret travels in the token address's query, so that address never
// reaches a log line or an error text: steps log their address without its query, and a transfer's
// error text has the query cut out should it carry it. The secret is a setting (SetAppSecret, or the
// caller's argument), never built in. The access token, the ticket and the ticket's URL are logged
// only masked (their first characters and their length; a URL as its scheme and host). The three
// addresses must be HTTPS: any other is refused before anything is sent.
// Failures end the routine and call `error` once with "[GetToken] ...", "[GetTicket] ..." or
// "[GetQRImg] ..." (" response is empty" when only the body was empty; else the request's error text
// or its result's name; a reply without its token or ticket, or an image that does not decode, says
// so). Each request is released when its step is over, also when the routine is abandoned.
// Main thread only. Does not: retry, cache tokens, or check the service's own error codes beyond a
// missing field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/net/Texture2D.h"

namespace angler {

class WXUtility {
public:
    // Readable and writable by scripts; the hosts are settings (SetHosts).
    static std::string TokenUrl;
    static std::string TicketUrl;
    static std::string QrImgUrl;
    // The official-account API host and the QR-image host ("https://host"), applied to the three
    // addresses' default paths.
    static void SetHosts(const std::string& apiHost, const std::string& imageHost);
    // The secret used when GetTexture is given an empty one.
    static void SetAppSecret(std::string secret);

    struct GetTokenResponse {
        std::string access_token;
        int32_t expires_in = 0;
    };
    struct SceneInfo {
        int32_t scene_id = 0;
        std::string scene_str;
    };
    struct ActionInfo {
        SceneInfo scene;
    };
    struct GetTicketPost {
        int32_t expire_seconds = 0;
        std::string action_name;
        ActionInfo action_info;
    };
    struct GetTicketResponse {
        std::string ticket;
        int32_t expire_seconds = 0;
        std::string url;
    };

    using Success = std::function<void(const engine::Ref<engine::Texture2D>& image)>;
    using Error = std::function<void(const std::string& message)>;
    static void GetTexture(const std::string& appId, const std::string& appSecret, Success success, Error error,
                           const std::string& sceneName);
    // The flow itself (GetTexture starts it on the main component).
    static engine::Routine QrFlow(std::string appId, std::string appSecret, Success success, Error error,
                                  std::string sceneName);
    // Percent-encodes every byte of the UTF-8 text but the unreserved characters of RFC 3986
    // (letters, digits, "-", ".", "_", "~"), with upper-case hexadecimal digits.
    static std::string UrlEncode(std::string_view text);
    // The ticket request's body, fields in the order above.
    static std::string TicketBody(const std::string& sceneText);
    // "https://host/path" of an address (no query, no fragment), as the steps log it.
    static std::string WithoutQuery(std::string_view url);

    static void ResetStatics();
};

}  // namespace angler
