// Tests of the WeChat QR flow against the loopback server over HTTPS (token, ticket, image) with a
// failure at each step, the encoder, and what reaches the log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/net/ImageConversion.h"
#include "engine/net/WebRequest.h"
#include "foundation/log/Log.h"
#include "shell/ShellReset.h"
#include "shell/platform/wechat/WXUtility.h"
#include "testing/LogCapture.h"
#include "testing/ResetScope.h"
#include "testing/Resserve.h"
#include "testing/SteppedPlayer.h"

namespace angler {
namespace {

using tools::ResReply;
using tools::ResRequest;

std::string QrPng() {
    engine::Texture2D t(3, 2);
    t.SetPixel(0, 0, engine::Color(1, 0, 0, 1));
    t.SetPixel(2, 1, engine::Color(0, 0, 1, 1));
    auto bytes = engine::ImageConversion::EncodeToPNG(t);
    return std::string(bytes.begin(), bytes.end());
}

class WXUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        certs = test::MakeTestCertificates(certFolder);
        server = std::make_unique<test::Resserve>(sp.folder().Join("www"), certs.certFile, certs.keyFile);
        engine::WebRequest::SetDefaultCertificateAuthorityFile(certs.caFile);
        const std::string base = server->Url("");
        WXUtility::SetHosts(base, base);
        auto& s = server->server();
        s.SetRoute("GET", "/cgi-bin/token", [this](const ResRequest& r) {
            tokenQuery = r.query;
            return ResReply{200, "application/json", tokenBody, {}};
        });
        s.SetRoute("POST", "/cgi-bin/qrcode/create", [this](const ResRequest& r) {
            ticketToken = r.query.count("access_token") ? r.query.at("access_token") : "<none>";
            ticketPost = r.body;
            return ResReply{200, "application/json", ticketBody, {}};
        });
        s.SetRoute("GET", "/cgi-bin/showqrcode", [this](const ResRequest& r) {
            imageTicket = r.query.count("ticket") ? r.query.at("ticket") : "<none>";
            return ResReply{200, "image/png", imageBody, {}};
        });
    }
    void TearDown() override { engine::WebRequest::SetDefaultCertificateAuthorityFile(""); }

    struct Outcome {
        engine::Ref<engine::Texture2D> image;
        std::string error;
        bool ended = false;
    };
    Outcome Run(const std::string& secret = "s3cr3t+/=&?", const std::string& scene = "") {
        auto out = std::make_shared<Outcome>();
        WXUtility::GetTexture(
            "wxAPP", secret,
            [out](const engine::Ref<engine::Texture2D>& t) {
                out->image = t;
                out->ended = true;
            },
            [out](const std::string& e) {
                out->error = e;
                out->ended = true;
            },
            scene);
        EXPECT_TRUE(sp.StepUntil([out] { return out->ended; }, 100000));
        return *out;
    }

    test::SteppedPlayer sp;
    test::TempDir certFolder{"angler-wx-certs"};
    test::TestCertificates certs;
    std::unique_ptr<test::Resserve> server;
    std::string tokenBody = "  {\"access_token\":\"TOKEN-abc/123\",\"expires_in\":7200}\n";
    std::string ticketBody = "{\"ticket\":\"gQH47+joAAAA/x==\",\"expire_seconds\":604800,\"url\":\"http://weixin.qq.com/q/kZgfwMTm72\"}";
    std::string imageBody = QrPng();
    std::map<std::string, std::string> tokenQuery;
    std::string ticketToken, ticketPost, imageTicket;
    test::ResetScope reset{&ResetShellForTests};
};

TEST_F(WXUtilityTest, TheThreeStepsGiveTheImageAndKeepSecretsOutOfTheLog) {
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    Outcome out = Run();
    ASSERT_EQ(out.error, "");
    ASSERT_TRUE(out.image);
    EXPECT_EQ(out.image->width(), 3);
    EXPECT_EQ(out.image->GetPixel(2, 1), engine::Color(0, 0, 1, 1));
    // What each step sent.
    EXPECT_EQ(tokenQuery["grant_type"], "client_credential");
    EXPECT_EQ(tokenQuery["appid"], "wxAPP");
    EXPECT_EQ(tokenQuery["secret"], "s3cr3t+/=&?");  // encoded on the way, whole on arrival
    EXPECT_EQ(ticketToken, "TOKEN-abc/123");
    EXPECT_EQ(ticketPost,
              R"({"expire_seconds":604800,"action_name":"QR_STR_SCENE","action_info":{"scene":{"scene_id":0,"scene_str":"scene_123"}}})");
    EXPECT_EQ(imageTicket, "gQH47+joAAAA/x==");
    // The log: the documented lines, and no secret, token, ticket or ticket URL in clear.
    using F = test::LogCapture::From;
    EXPECT_EQ(log.CountStartingWith("access_token有效时间：7200秒", F::Engine), 1u);
    EXPECT_EQ(log.CountStartingWith("有效时间：604800秒", F::Engine), 1u);
    EXPECT_EQ(log.CountStartingWith("获取到的ticket：", F::Engine), 1u);
    EXPECT_EQ(log.CountStartingWith("url：http://weixin.qq.com/***", F::Engine), 1u);
    EXPECT_EQ(log.CountStartingWith("[GetToken] GET " + server->Url("/cgi-bin/token"), F::Engine), 1u);
    for (const char* secret : {"s3cr3t", "TOKEN-abc", "gQH47", "kZgfwMTm72", "secret=", "access_token="}) {
        EXPECT_EQ(log.CountContaining(secret, F::Engine), 0u) << secret;
        EXPECT_EQ(log.CountContaining(secret, F::System), 0u) << secret;
    }
}

TEST_F(WXUtilityTest, AFailureAtEachStepIsReportedOnceWithItsTag) {
    struct Case {
        const char* path;
        tools::ResFault fault;
        std::string emptyBody;  // which reply to empty instead ("" for none)
        std::string expectedStart;
    };
    tools::ResFault status404;
    status404.status = 404;
    tools::ResFault cut;
    cut.resetAfterBytes = 0;
    const Case cases[] = {
        {"/cgi-bin/token", status404, "", "[GetToken] HTTP/1.1 404 Not Found"},
        {"/cgi-bin/qrcode/create", status404, "", "[GetTicket] HTTP/1.1 404 Not Found"},
        {"/cgi-bin/showqrcode", status404, "", "[GetQRImg] HTTP/1.1 404 Not Found"},
        {"", {}, "token", "[GetToken] response is empty"},
        {"", {}, "ticket", "[GetTicket] response is empty"},
        {"", {}, "image", "[GetQRImg] response is empty"},
        {"", {}, "badtoken", "[GetToken] the reply has no access_token (errcode 40013)"},
        {"", {}, "blanktoken", "[GetToken] the reply has no access_token"},
        {"", {}, "badimage", "[GetQRImg] the image does not decode"},
    };
    const std::string goodToken = tokenBody, goodTicket = ticketBody, goodImage = imageBody;
    test::LogCapture log(test::LogCapture::Logs::SystemAndEngine);
    for (const auto& c : cases) {
        server->server().ClearFaults();
        tokenBody = goodToken;
        ticketBody = goodTicket;
        imageBody = goodImage;
        if (*c.path) server->server().AddFault(c.path, c.fault);
        if (c.emptyBody == "token") tokenBody = "";
        if (c.emptyBody == "ticket") ticketBody = "";
        if (c.emptyBody == "image") imageBody = "";
        if (c.emptyBody == "badtoken") tokenBody = R"({"errcode":40013,"errmsg":"invalid appid"})";
        if (c.emptyBody == "blanktoken") tokenBody = "  \n";
        if (c.emptyBody == "badimage") imageBody = "not a png";
        Outcome out = Run();
        EXPECT_FALSE(out.image) << c.expectedStart;
        EXPECT_EQ(out.error.rfind(c.expectedStart, 0), 0u) << out.error;
        EXPECT_EQ(out.error.find("s3cr3t"), std::string::npos);
    }
    EXPECT_EQ(log.CountContaining("s3cr3t", test::LogCapture::From::Engine), 0u);
}

TEST_F(WXUtilityTest, PlainHttpAddressesAreRefusedBeforeAnythingIsSent) {
    WXUtility::TokenUrl = "http://127.0.0.1:1/cgi-bin/token";
    tokenQuery.clear();
    Outcome out = Run();
    EXPECT_EQ(out.error, "[GetToken] refused: http://127.0.0.1:1/cgi-bin/token is not an https address");
    EXPECT_TRUE(tokenQuery.empty());
}

TEST(WXUtilityEncodeTest, EveryCharacterButTheUnreservedOnesIsEncoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a+b=c/d&e?f", "a%2Bb%3Dc%2Fd%26e%3Ff"},
        {"a b\nc", "a%20b%0Ac"},
        {"中", "%E4%B8%AD"},
        {"", ""},
        {"%", "%25"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(WXUtility::UrlEncode(in), out) << in;
    EXPECT_EQ(WXUtility::WithoutQuery("https://h/p?secret=x#f"), "https://h/p");
}

}  // namespace
}  // namespace angler
