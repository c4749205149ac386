// "imagetune-sim serve" against the clients a camera's web server meets: pages of other sites, DNS rebinding,
// bodies and headers without end, clients that trickle their bytes or hold connections, and a second server on
// the same port. Every refusal changes nothing, and the server goes on answering. All traffic stays on
// 127.0.0.1, bounded in count and time.
#include <poll.h>

#include <vector>

#include "ServeRunner.h"

namespace {

const char* const PARAMETERS = "/api/channels/1/parameters";
const char* const RESET = "/api/channels/1/reset";
const size_t MAX_BODY = 65536;
const int REQUEST_SECONDS = 10;   // serve --help
const int MAX_CONNECTIONS = 256;  // serve --help

// True while the server keeps the connection open and has answered nothing on it.
bool stillWaiting(int p_nFd) {
    char c;
    ssize_t n = recv(p_nFd, &c, 1, MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Waits up to p_nMillis for the server to answer or close; the bytes it sent, "" when it closed without a word,
// "(open)" when it did neither.
std::string nextWords(int p_nFd, int p_nMillis) {
    pollfd stPoll{p_nFd, POLLIN, 0};
    if (poll(&stPoll, 1, p_nMillis) <= 0) return "(open)";
    char szBuf[4096];
    ssize_t n = recv(p_nFd, szBuf, sizeof(szBuf), 0);
    return n > 0 ? std::string(szBuf, static_cast<size_t>(n)) : "";
}

std::string chunked(const std::string& p_strBytes) {
    char szSize[32];
    snprintf(szSize, sizeof(szSize), "%zx\r\n", p_strBytes.size());
    return szSize + p_strBytes + "\r\n";
}

}  // namespace

class ServeHostileTest : public ServeTest {
protected:
    // A value written but not flushed: a reset that got through would put the factory value 50 back.
    void writeMarker() {
        post(PARAMETERS, {{"pairs", {{{"key", 34}, {"value", 61}}}}});
        get("/api/channels/1/ia-log");
    }
    void expectUntouched() {
        EXPECT_EQ(valueOf(34), 61);
        nlohmann::json objLog = get("/api/channels/1/ia-log");
        for (const nlohmann::json& call : objLog["calls"]) EXPECT_NE(call["option"], "set") << call.dump();
    }
    std::string requestHead(const std::string& p_strMethod, const std::string& p_strPath,
                            const std::string& p_strHeaders) const {
        return p_strMethod + " " + p_strPath + " HTTP/1.1\r\nHost: " + host() + "\r\n" + p_strHeaders + "\r\n";
    }
};

TEST_F(ServeHostileTest, OnlyThePagesOwnOriginDrivesTheCamera) {
    startServer();
    writeMarker();
    const std::string strPort = std::to_string(m_nPort);
    const struct {
        const char* szWhat;
        std::string strRequest;
        int nStatus;
        const char* szError;  // "" where HTTP itself refuses
    } aCases[] = {
        {"a simple cross-site POST",
         "POST /api/channels/1/reset HTTP/1.1\r\nHost: " + host() +
             "\r\nOrigin: http://evil.example\r\nContent-Type: text/plain\r\n"
             "Content-Length: 2\r\n\r\n{}",
         403, "the origin \"http://evil.example\" are refused"},
        {"text/plain from the page's origin",
         "POST /api/channels/1/reset HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: http://" + host() +
             "\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n{}",
         415, "Content-Type: application/json"},
        {"a form",
         "POST /api/channels/1/reset HTTP/1.1\r\nHost: " + host() +
             "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\na=1",
         415, "Content-Type: application/json"},
        {"no Content-Type", "POST /api/channels/1/reset HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 0\r\n\r\n",
         415, "Content-Type: application/json"},
        {"a sandboxed page",
         "POST /api/channels/1/reset HTTP/1.1\r\nHost: " + host() +
             "\r\nOrigin: null\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n",
         403, "are refused"},
        {"another port of this machine",
         "POST /api/channels/1/reset HTTP/1.1\r\nHost: " + host() +
             "\r\nOrigin: http://127.0.0.1:1\r\nContent-Type: application/json\r\n"
             "Content-Length: 0\r\n\r\n",
         403, "are refused"},
        {"a rebound name writing",
         "POST /api/channels/1/reset HTTP/1.1\r\nHost: evil.example:" + strPort + "\r\nOrigin: http://evil.example:" +
             strPort + "\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n",
         400, "names no address of this server"},
        {"a rebound name reading", "GET /api/channels/1/values HTTP/1.1\r\nHost: evil.example:" + strPort + "\r\n\r\n",
         400, "names no address of this server"},
        {"a rebound name reading the page", "GET / HTTP/1.1\r\nHost: evil.example:" + strPort + "\r\n\r\n", 400,
         "names no address of this server"},
        {"a Host without the port", "GET /api/camera HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400,
         "names no address of this server"},
        {"no Host at all", "GET /api/camera HTTP/1.1\r\n\r\n", 400, ""},
    };
    for (const auto& t : aCases) {
        HttpAnswer stAnswer = raw(t.strRequest);
        EXPECT_EQ(stAnswer.nStatus, t.nStatus) << t.szWhat << "\n" << stAnswer.strHead;
        if (*t.szError == '\0') continue;
        EXPECT_NE(stAnswer.objBody.value("error", "").find(t.szError), std::string::npos)
            << t.szWhat << ": " << stAnswer.strBody;
    }
    expectUntouched();

    // The names of loopback, with the origin they make, are the page's own.
    for (const std::string strName : {"localhost", "127.0.0.1", "[::1]"}) {
        const std::string strHost = strName + ":" + strPort;
        HttpAnswer stAnswer = raw("GET /api/camera HTTP/1.1\r\nHost: " + strHost + "\r\nOrigin: http://" + strHost +
                                  "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(stAnswer.nStatus, 200) << strHost << ": " << stAnswer.strBody;
    }
}

TEST_F(ServeHostileTest, AHostNamedWithAllowHostIsServed) {
    startServer("", "--allow-host camera.test");
    HttpAnswer stAnswer = raw("GET /api/camera HTTP/1.1\r\nHost: camera.test:" + std::to_string(m_nPort) +
                              "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(stAnswer.nStatus, 200) << stAnswer.strBody;
    EXPECT_EQ(raw("GET /api/camera HTTP/1.1\r\nHost: other.test:" + std::to_string(m_nPort) + "\r\n\r\n").nStatus, 400);
}

TEST_F(ServeHostileTest, WithATokenEveryApiRequestNeedsIt) {
    startServer("", "--require-token");
    ASSERT_EQ(m_strToken.size(), 32u) << serverLog();
    EXPECT_EQ(request("GET", "/api/camera").nStatus, 403);
    EXPECT_EQ(request("POST", RESET, "{}").nStatus, 403);
    EXPECT_EQ(request("POST", RESET, "{}", "Authorization: Bearer 0123456789abcdef0123456789abcdef\r\n").nStatus, 403);
    EXPECT_EQ(request("POST", RESET, "{}", "Cookie: imagetune_token_" + std::to_string(m_nPort) + "=x\r\n").nStatus,
              403);
    HttpAnswer stRefused = request("GET", "/api/camera");
    EXPECT_NE(stRefused.objBody.value("error", "").find("token"), std::string::npos) << stRefused.strBody;

    // The page itself is no secret; its address with the token puts it into a cookie no script reads and no other
    // site sends, and takes it out of the address bar.
    EXPECT_EQ(request("GET", "/").nStatus, 200);
    EXPECT_EQ(request("GET", "/?token=wrong").nStatus, 403);
    HttpAnswer stOpened = request("GET", "/?token=" + m_strToken);
    EXPECT_EQ(stOpened.nStatus, 303);
    EXPECT_NE(stOpened.strHead.find("Location: /\r\n"), std::string::npos) << stOpened.strHead;
    const std::string strCookie = "imagetune_token_" + std::to_string(m_nPort) + "=" + m_strToken;
    EXPECT_NE(stOpened.strHead.find("Set-Cookie: " + strCookie + "; Path=/; HttpOnly; SameSite=Strict"),
              std::string::npos)
        << stOpened.strHead;

    const std::string strWithCookie = "Cookie: other=1; " + strCookie + "\r\n";
    EXPECT_EQ(request("GET", "/api/camera", "", strWithCookie).nStatus, 200);
    EXPECT_EQ(request("GET", "/api/camera", "", "Authorization: Bearer " + m_strToken + "\r\n").nStatus, 200);
    HttpAnswer stWrite = request("POST", PARAMETERS, R"({"pairs":[{"key":34,"value":61}]})",
                                 "Authorization: Bearer " + m_strToken + "\r\n");
    EXPECT_EQ(stWrite.nStatus, 200) << stWrite.strBody;
    // The token does not lift the other rules.
    EXPECT_EQ(request("POST", RESET, "{}", strWithCookie + "Origin: http://evil.example\r\n").nStatus, 403);
    HttpAnswer stValues = request("GET", "/api/channels/1/values", "", strWithCookie);
    int nValue = -1;
    for (const nlohmann::json& p : stValues.objBody["values"]) {
        if (p["key"] == 34) nValue = p["value"].get<int>();
    }
    EXPECT_EQ(nValue, 61);
}

TEST_F(ServeHostileTest, BodiesAreRefusedAsSoonAsTheyPassTheBound) {
    startServer();
    writeMarker();
    const std::string strHead = requestHead("POST", RESET, "Content-Type: application/json\r\n");

    // Declared too large: refused before a byte of the body is sent.
    int nFd = connectToServer();
    sendAll(nFd, requestHead("POST", RESET, "Content-Type: application/json\r\nContent-Length: 268435456\r\n"));
    EXPECT_EQ(nextWords(nFd, 30000).compare(0, 12, "HTTP/1.1 413"), 0);
    close(nFd);

    // Chunked, of blanks or of JSON: refused once the bound is passed, while the client still sends.
    const std::string strBlanks(4096, ' ');
    const std::string strJson = "{\"pairs\":\"" + std::string(4000, 'x');
    for (const std::string* pPiece : {&strBlanks, &strJson}) {
        nFd = connectToServer();
        sendAll(nFd, strHead.substr(0, strHead.size() - 2) + "Transfer-Encoding: chunked\r\n\r\n");
        size_t nSent = 0;
        std::string strAnswer = "(open)";
        while (strAnswer == "(open)" && nSent <= 4 * MAX_BODY) {
            sendAll(nFd, chunked(*pPiece));
            nSent += pPiece->size();
            if (nSent > MAX_BODY) strAnswer = nextWords(nFd, nSent > MAX_BODY + pPiece->size() ? 30000 : 200);
        }
        EXPECT_EQ(strAnswer.compare(0, 12, "HTTP/1.1 413"), 0) << strAnswer;
        EXPECT_NE(strAnswer.find("the body is larger than 65536 bytes"), std::string::npos) << strAnswer;
        EXPECT_LE(nSent, MAX_BODY + 2 * pPiece->size()) << "answered only after the client stopped";
        close(nFd);
    }

    // Headers without end: 20000 of 2 KB each.
    nFd = connectToServer();
    sendAll(nFd, "GET /api/camera HTTP/1.1\r\nHost: " + host() + "\r\n");
    const std::string strLine = "X-Filler: " + std::string(2000, 'h') + "\r\n";
    std::string strAnswer = "(open)";
    for (int i = 0; i < 20000 && strAnswer == "(open)"; ++i) {
        if (send(nFd, strLine.data(), strLine.size(), MSG_NOSIGNAL) <= 0) strAnswer = nextWords(nFd, 30000);
        if (i % 64 == 63) strAnswer = nextWords(nFd, 0);
    }
    if (strAnswer == "(open)") strAnswer = nextWords(nFd, 30000);
    EXPECT_TRUE(strAnswer.empty() || strAnswer.compare(0, 12, "HTTP/1.1 431") == 0) << strAnswer.substr(0, 200);
    close(nFd);

    expectUntouched();
}

TEST_F(ServeHostileTest, SlowClientsHoldNoWorker) {
    startServer();
    // Each sends part of its request line and waits: the server waits on them all in its event loops.
    std::vector<int> vecSlow;
    for (int i = 0; i < 64; ++i) {
        vecSlow.push_back(connectToServer());
        sendAll(vecSlow.back(), "GET /api/cam");
    }
    EXPECT_EQ(request("GET", "/api/camera").nStatus, 200);
    EXPECT_EQ(request("POST", PARAMETERS, R"({"pairs":[{"key":34,"value":61}]})").nStatus, 200);
    int nWaiting = 0;
    for (int nFd : vecSlow) {
        sendAll(nFd, "e");
        if (stillWaiting(nFd)) ++nWaiting;
        close(nFd);
    }
    EXPECT_EQ(nWaiting, 64) << "slow clients are held, not dropped, within the deadline";
}

TEST_F(ServeHostileTest, ARequestNotWholeWithinTheDeadlineIsDropped) {
    startServer();
    // A byte every half second: each restarts an idle timeout, none of them the request's deadline. The whole
    // request would take three times the deadline.
    const std::string strRequest =
        requestHead("GET", "/api/camera", "X-Slow: " + std::string(REQUEST_SECONDS * 6, 's') + "\r\n");
    int nFd = connectToServer();
    size_t nSent = 0;
    std::string strAnswer = "(open)";
    while (nSent < strRequest.size() && strAnswer == "(open)") {
        sendAll(nFd, strRequest.substr(nSent++, 1));
        strAnswer = nextWords(nFd, 500);
    }
    close(nFd);
    EXPECT_LT(nSent, strRequest.size()) << "the whole request was sent";
    EXPECT_EQ(strAnswer, "") << "dropped without an answer";
    EXPECT_EQ(request("GET", "/api/camera").nStatus, 200);
}

TEST_F(ServeHostileTest, ConnectionsPastTheCapAreRefused) {
    startServer();
    std::vector<int> vecHeld;
    for (int i = 0; i < MAX_CONNECTIONS + 16; ++i) {
        vecHeld.push_back(connectToServer());
        sendAll(vecHeld.back(), "GET /api/cam");
    }
    int nOpen = 0, nRefused = 0;
    for (int nFd : vecHeld) {
        std::string strWords = nextWords(nFd, 200);
        if (strWords == "(open)") ++nOpen;
        if (strWords.empty()) ++nRefused;
    }
    EXPECT_LE(nOpen, MAX_CONNECTIONS);
    EXPECT_GE(nRefused, 1);
    EXPECT_EQ(nOpen + nRefused, MAX_CONNECTIONS + 16);
    for (int nFd : vecHeld) close(nFd);
    // Room again once they are gone.
    HttpAnswer stAnswer;
    for (int i = 0; i < 50 && stAnswer.nStatus != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stAnswer = request("GET", "/api/camera");
    }
    EXPECT_EQ(stAnswer.nStatus, 200);
}

TEST_F(ServeHostileTest, ASecondServeOnATakenPortEndsWithStatus2) {
    startServer();
    const std::string strLog = m_strDir + "/second.log";
    std::string strCommand = std::string("exec ") + IMAGETUNE_SIM_PATH + " --root " + m_strDir +
                             "/root2 serve --port " + std::to_string(m_nPort) + " </dev/null >/dev/null 2>" + strLog;
    const char* aszArgs[] = {"/bin/sh", "-c", strCommand.c_str(), nullptr};
    pid_t nPid = 0;
    ASSERT_EQ(posix_spawn(&nPid, "/bin/sh", nullptr, nullptr, const_cast<char**>(aszArgs), environ), 0);
    int nStatus = 0;
    bool bEnded = false;
    for (int i = 0; i < 600 && !bEnded; ++i) {
        bEnded = waitpid(nPid, &nStatus, WNOHANG) == nPid;
        if (!bEnded) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!bEnded) {
        kill(nPid, SIGKILL);
        waitpid(nPid, &nStatus, 0);
    }
    EXPECT_TRUE(bEnded) << "the second serve went on serving";
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 2) << nStatus;
    EXPECT_NE(testsupport::readHostFile(strLog).find("port " + std::to_string(m_nPort) + ": Address already in use"),
              std::string::npos)
        << testsupport::readHostFile(strLog);
    EXPECT_EQ(request("GET", "/api/camera").nStatus, 200);
}
