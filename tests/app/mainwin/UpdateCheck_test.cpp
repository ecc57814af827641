// The version check: version texts, the newer-or-not decision, and the query
// against a server on the loopback address.
#include "LoopbackHttp.h"
#include "ProgramFolder.h"

#include <QElapsedTimer>

// Covers the version check from text to network. Conv_Version turns a text such as VER. 1.300 into
// 1300, or -1 when it is no version; Is_Newer_Version weighs a reply against the program's own
// version; Check_Version_Of fetches the reply for a model and returns that decision. The network
// tests point the shared Update_Server settings at a local server with a canned raw reply. The
// fixture resets those settings around each test, so the address has to be set before the query.
TEST(ConvVersion, DigitBeforeThePointAndThreeAfter)
{
    // The second character is skipped unread, so 12.345 is taken as 1 followed by .34, and the
    // point fails as a digit. VER. 0.000 is a valid version 0, which is why failure needs -1.
    const struct {
        const char* Text;
        int Value;
    } cases[] = {
        {"VER. 1.300", 1300}, {"1.100", 1100},     {"VER. 1.101", 1101}, {"VER.   2.005  ", 2005},
        {"VER. 1.1019", 1101}, // characters after the fifth are ignored
        {"12.345", -1},       {"VER.1.101", -1},   {"VER. 1.10", -1},    {"", -1},
        {"VER. ", -1},        {"VER. x.1F3", -1},  {"VER. $.123", -1},
        {"VER. 1. 00", -1},   {"VER. 0.000", 0},   {"A B 1.234", -1},
        {"VER. 1,100", 1100}, // the separator itself is not looked at
    };
    for (const auto& c : cases)
        EXPECT_EQ(Conv_Version(QString::fromLatin1(c.Text)), c.Value) << c.Text;
}

TEST(ConvVersion, NewerOnlyWhenBothAreVersionsAndTheOfferIsAbove)
{
    // Measured against 1.100, which is 1100: 1.101 gives 1101 and is newer, an equal version is
    // not. Blanks and line ends around the reply and a lower-case prefix are accepted.
    const struct {
        const char* Reply;
        bool Newer;
    } cases[] = {
        {"VER. 1.101", true},  {"  VER. 1.101\r\n", true}, {"ver. 2.000", true},
        {"VER. 1.100", false}, {"VER. 1.099", false},      {"VER. 0.000", false},
        {"ver. 0.000", false}, {"VER.1.101", false},       {"", false},
        {"\r\n", false},       {"<html>Not here</html>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Is_Newer_Version(QString::fromLatin1(c.Reply), QStringLiteral("1.100")), c.Newer) << c.Reply;
    // A model without a version text never has a newer one.
    EXPECT_FALSE(Is_Newer_Version(QStringLiteral("VER. 9.999"), QString()));
}

namespace {

class UpdateCheck : public ProgramFolder {
protected:
    // Only the port number is kept, so the server must outlive the queries. Call this before
    // changing a setting such as TimeoutMs, which it overwrites.
    void Serve(LoopbackHttp& server)
    {
        ASSERT_NE(server.Port(), 0);
        Update_Server().Host = QStringLiteral("127.0.0.1");
        Update_Server().Port = server.Port();
        Update_Server().TimeoutMs = 2000;
    }
};

// No Content-Length is sent, so the body simply ends when the connection closes.
QByteArray Reply(const QByteArray& body, const QByteArray& status = "200 OK")
{
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\n\r\n" + body;
}

} // namespace

TEST_F(UpdateCheck, TheQueryAsksTheServerWithTheSoftwareCode)
{
    EXPECT_EQ(Version_Query_Url(QStringLiteral("CF31A06")),
              QStringLiteral("http://www.tavlon.example/home/download/GetversionSW.asp?nomesw=CF31A06"));
    LoopbackHttp server(Reply("VER. 1.101"));
    Serve(server);
    EXPECT_TRUE(Check_Version_Of(9));
    const QList<QByteArray> reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_TRUE(reqs[0].startsWith("GET /home/download/GetversionSW.asp?nomesw=CF31A06 HTTP/1.0\r\n"))
        << reqs[0].toStdString();
    EXPECT_TRUE(reqs[0].contains(
        "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
    EXPECT_TRUE(reqs[0].contains("\r\nUser-Agent: "));
    EXPECT_FALSE(reqs[0].contains("Cookie"));
}

TEST_F(UpdateCheck, RepliesThatOfferNothingNewer)
{
    // Model 9 takes 1.101 as newer but not 1.100, so these rows depend on its own version. An
    // error status voids a body that would otherwise count. In the chunked rows, a is hexadecimal
    // for the 10 characters of VER. 1.101, and the closing 0 chunk marks the transfer as complete.
    const struct {
        QByteArray Raw;
        bool Newer;
    } cases[] = {
        {Reply("VER. 1.101"), true},
        {Reply("VER. 1.100"), false},
        {Reply("VER. 0.000"), false},
        {Reply("VER.1.101"), false},
        {Reply(""), false},
        {Reply("VER. 1.101", "404 Not Found"), false},
        {Reply("VER. 1.101", "500 Internal Server Error"), false},
        {"garbage", false},
        {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.101", true},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\nVER. 1.101\r\n0\r\n\r\n", true},
        // Transfers the server broke off: what arrived is no reply.
        {"HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\nVER. 1.101", false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\nVER. 1.101\r\n", false},
        {"HTTP/1.0 200 OK\r\nContent-Type: te", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raw.toStdString());
        // Each case gets its own server, and Serve must follow because the port can differ.
        LoopbackHttp server(c.Raw);
        Serve(server);
        EXPECT_EQ(Check_Version_Of(9), c.Newer);
    }
}

TEST_F(UpdateCheck, ModelsOutsideTheMakersRangeAskWithNothing)
{
    LoopbackHttp server(Reply("VER. 1.101"));
    Serve(server);
    // The same reply is newer for model 9. Here the query still goes out, with an empty code, but
    // the answer stays false.
    EXPECT_FALSE(Check_Version_Of(1012));
    const QList<QByteArray> reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_TRUE(reqs[0].startsWith("GET /home/download/GetversionSW.asp?nomesw= HTTP/1.0\r\n"));
}

TEST_F(UpdateCheck, AServerThatDoesNotAnswerCostsOnlyTheTimeOut)
{
    LoopbackHttp server(QByteArray(), true);
    Serve(server);
    // Has to come after Serve, which sets 2000.
    Update_Server().TimeoutMs = 300;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(Check_Version_Of(9));
    // The limit is ten times the time-out, which leaves room for a slow machine and still catches
    // a wait that does not end.
    EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(UpdateCheck, NoServerAtAllIsNoNewerVersion)
{
    int port = 0;
    {
        // The inner block destroys the server, which leaves a port number that was just in use but
        // has no listener.
        LoopbackHttp gone{QByteArray()};
        port = gone.Port();
    }
    Update_Server().Host = QStringLiteral("127.0.0.1");
    Update_Server().Port = port;
    EXPECT_FALSE(Check_Version_Of(9));
    // A failed query gives an empty text, which Is_Newer_Version treats as nothing newer.
    EXPECT_TRUE(Query_Version(QStringLiteral("CF31A06")).isEmpty());
}

TEST_F(UpdateCheck, TheCheckRunsOnlyWithBothSwitchesOn)
{
    const struct {
        uint8_t Internet, Update;
        bool Allowed;
    } cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}};
    for (const auto& c : cases) {
        Enable_Internet = c.Internet;
        Enable_Update = c.Update;
        EXPECT_EQ(Update_Check_Allowed(), c.Allowed) << int(c.Internet) << int(c.Update);
    }
    // In milliseconds: one minute until the first check, then two hours between checks.
    EXPECT_EQ(First_Update_Check_Ms, 60000u);
    EXPECT_EQ(Next_Update_Check_Ms, 7200000u);
}

TEST_F(UpdateCheck, TheDownloadLinkNamesTheHardwareCode)
{
    // The link uses the code GW31A06, not the CF31A06 of the version query. Text 19 comes from the
    // default texts that SetUp loads.
    EXPECT_EQ(Download_Link(9, Text_Of(19)),
              QStringLiteral("<a href=\"http://www.tavlon.example/Home/download/download.asp#GW31A06\">"
                             "New Version Available. Click Here for more Details</a>"));
}
