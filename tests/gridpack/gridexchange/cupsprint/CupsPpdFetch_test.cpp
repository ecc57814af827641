// The kinds of answer a print system gives to the request for a queue's
// PPD, met by a user who fetches the PPDs (not one who may read the
// scheduler's files), on queues whose default paper differs from the one a
// print system falls back on (Letter): one of Legal and Letter, one of A4
// and Letter, and a class of two Legal queues. lp, run as the same user on
// the same queue, is the witness of the paper each prints on. A PPD that
// comes whole (also after a login the client works out itself, after an
// upgrade of the connection to encryption, in chunks or coded, or after the
// scheduler closed the connection it came on) gives every printer its
// paper; one that does not leaves a queue on the paper the scheduler states
// for it, and a class says why it cannot print.
#include "CupsScheduler.h"
#include "PrintCases.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"

#include <QFile>

#include <iostream>
#include <optional>
#include <string>

using namespace KalTest;

namespace {

TCupsScheduler* gFetch = nullptr;
QString gNoFetch;

// A printer of the cases: its name, the queues whose devices its jobs come
// out of, and the paper it prints on.
struct TFetchPrinter {
    QString Name;
    QStringList Queues;
    TCupsPaper Paper;
    bool Class = false;
};

// The printers, those whose PPDs need a login (Login) or not.
QList<TFetchPrinter> Printers(bool Login)
{
    const QString p = Login ? kLoginQueuePrefix : QStringLiteral("Fetch");
    return {
        {p + QStringLiteral("Legal"), {p + QStringLiteral("Legal")}, kLegal},
        {p + QStringLiteral("A4Letter"), {p + QStringLiteral("A4Letter")}, kA4},
        {QStringLiteral("FetchClass") + (Login ? QStringLiteral("Login") : QString()),
         {p + QStringLiteral("Member1"), p + QStringLiteral("Member2")},
         kLegal,
         true},
    };
}

// The requests for the queue's PPD the scheduler answered with it.
int PpdsSent(const QString& Queue)
{
    const QString sent = QStringLiteral("\"GET /printers/%1.ppd HTTP/1.1\" 200 ").arg(Queue);
    int n = 0;
    for (const QString& line : gFetch->Requests())
        n += line.contains(sent) ? 1 : 0;
    return n;
}

class CupsPpdFetchTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        if (gFetch || !gNoFetch.isEmpty())
            return;
        gFetch = SharedCupsScheduler(gNoFetch);
        if (!gFetch)
            return;
        for (bool login : {false, true}) {
            for (const TFetchPrinter& p : Printers(login)) {
                if (p.Class) {
                    for (const QString& m : p.Queues)
                        gFetch->AddQueue(m, {kLegal, kLetter});
                    gFetch->AddClass(p.Name, p.Queues);
                } else {
                    gFetch->AddQueue(p.Name, {p.Paper, kLetter});
                }
            }
        }
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gFetch)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoFetch.toStdString();
    }
};

// For every kind of answer, each printer prints a one-page grid on its own
// paper as lp does (a class on the paper of its members), every cell once,
// laid out on the paper's printable area, and asks for no PPD twice; where
// the PPD comes whole the scheduler's log shows it sent. Where it does not
// come whole a queue still prints on its paper, which its attributes state,
// and the class raises at once why, naming itself and its member, and gets
// no job.
TEST_F(CupsPpdFetchTest, EveryKindOfAnswerPrintsOnThePrintersOwnPaper)
{
    if (qEnvironmentVariableIsSet("KALTEST_CUPS_CLIENT_READS_PPDS"))
        GTEST_SKIP() << "this client reads the PPD files and asks for none";
    struct TCase {
        const char* Name;
        std::optional<TPpdFault> Fault; // met by the print's requests for a PPD
        int Bytes;
        bool Login;           // the printers whose PPDs need a login
        const char* ClassWhy; // in what the class's print raises (nullptr: the PPD comes whole, it prints)
    };
    const TCase cases[] = {
        {"sent whole", std::nullopt, -1, false, nullptr},
        {"a login the client works out after a 401", std::nullopt, -1, true, nullptr},
        {"426 until the connection is encrypted", TPpdFault::Upgrade, -1, false, nullptr},
        {"chunked", TPpdFault::Chunked, -1, false, nullptr},
        {"gzip-coded", TPpdFault::Gzip, -1, false, nullptr},
        {"deflate-coded", TPpdFault::Deflate, -1, false, "broke off"},
        {"the connection closed after the answer", TPpdFault::CloseAfter, -1, false, nullptr},
        {"shorter than its Content-Length", TPpdFault::CutClose, 300, false, "sent 300 of the"},
        {"chunked, cut", TPpdFault::Chunked, 300, false, "broke off after 300 bytes"},
        {"gzip-coded, cut", TPpdFault::Gzip, 200, false, "broke off"},
        {"HTTP/1.0 ended by closing", TPpdFault::Http10, -1, false, "broke off"},
        {"a redirect", TPpdFault::Redirect, -1, false, "Moved Permanently"},
    };
    for (const TCase& c : cases) {
        for (const TFetchPrinter& p : Printers(c.Login)) {
            SCOPED_TRACE(std::string(c.Name) + ", " + p.Name.toStdString());
            const QStringList outputs = OutputsOf(*gFetch, p.Queues);
            const QString lp = LpPrinted(*gFetch, p.Name, outputs);
            EXPECT_EQ(lp, OnePageOf(p.Paper)) << "what lp printed";

            if (!ChoosePrinter(p.Name))
                return;
            TExStringGrid* g = WithCellNames(NewGrid(3, 5));
            int width = 0, height = 0;
            g->OnPrintStart = [&](TObject*, int, int&, int&) {
                width = Printer()->PageWidth();
                height = Printer()->PageHeight();
            };
            RemoveFiles(outputs);
            const qsizetype before = gFetch->Jobs(p.Name).size();
            const int sent = PpdsSent(p.Queues.first());
            const std::map<QString, int> asked = gFetch->PpdRequests();
            if (c.Fault) {
                ASSERT_TRUE(gFetch->FaultAtPpdRequest(*c.Fault, 0, c.Bytes));
            }
            const QString raised = RaisedBy([&] { g->Print(); });
            if (c.Fault) {
                EXPECT_TRUE(gFetch->PpdFaultMet()) << "the print asked for no PPD";
            }
            gFetch->ClearPpdFault();
            EXPECT_TRUE(gFetch->WaitIdle(p.Name));
            const QString program = CameOut(outputs);
            if (p.Class && c.ClassWhy) {
                EXPECT_NE(raised.indexOf(QStringLiteral("Printer \"%1\"").arg(p.Name)), -1) << raised.toStdString();
                EXPECT_NE(raised.indexOf(QStringLiteral("\"%1\"").arg(p.Queues.first())), -1) << raised.toStdString();
                EXPECT_NE(raised.indexOf(QString::fromLatin1(c.ClassWhy)), -1) << raised.toStdString();
                EXPECT_EQ(gFetch->Jobs(p.Name).size(), before);
            } else {
                EXPECT_EQ(raised, QString()) << raised.toStdString();
                EXPECT_EQ(gFetch->Jobs(p.Name).size(), before + 1);
                EXPECT_EQ(program, OnePageOf(p.Paper)) << "what the program printed";
                if (QFile::exists(outputs.first()) || QFile::exists(outputs.last()))
                    ExpectEveryCellOnce(ReadPdfWords(QFile::exists(outputs.first()) ? outputs.first() : outputs.last()), 3,
                                        5);
                EXPECT_NEAR(width, (p.Paper.Right - p.Paper.Left) / 72.0 * 1200, 1.0) << "the page laid out";
                EXPECT_NEAR(height, (p.Paper.Top - p.Paper.Bottom) / 72.0 * 1200, 1.0) << "the page laid out";
            }
            if (!c.ClassWhy) {
                EXPECT_GT(PpdsSent(p.Queues.first()), sent) << "the scheduler's log shows no PPD sent";
            }
            // Each PPD is asked for once, with a login when the scheduler
            // asks for one.
            for (const auto& [resource, count] : gFetch->PpdRequests()) {
                const auto it = asked.find(resource);
                EXPECT_LE(count - (it == asked.end() ? 0 : it->second), c.Login ? 2 : 1)
                    << resource.toStdString() << " asked again";
            }
            std::cout << "[ answer   ] " << c.Name << " | " << p.Name.toStdString() << " | program: "
                      << (raised.isEmpty() ? program.toStdString() : "raised \"" + raised.toStdString() + "\"")
                      << " | lp: " << lp.toStdString() << "\n";
        }
    }
}

// A queue whose PPD's default paper is none of its papers (A4 alone): the
// scheduler states no default paper for it ("unknown").
const QString kNoDefault = QStringLiteral("FetchNoDefault");

QString NoDefaultPpd()
{
    return QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                          "*PCFileName: \"KALNODEF.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
                          "*ModelName: \"NoDefault\"\n*ShortNickName: \"NoDefault\"\n*NickName: \"NoDefault\"\n"
                          "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*cupsVersion: 2.4\n"
                          "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
                          "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                          "*DefaultPageSize: Tabloid\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                          "*CloseUI: *PageSize\n"
                          "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"12 12 583 830\"\n"
                          "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");
}

// A queue whose PPD does not come whole and whose scheduler states no
// default paper for it prints on a paper nobody knows: the print raises at
// once why, naming the queue and what became of its PPD, and gives the
// queue no job. With its PPD whole the next print reaches it, on its one
// paper.
TEST_F(CupsPpdFetchTest, AQueueWithoutAWholePpdOrAStatedPaperSaysSo)
{
    if (qEnvironmentVariableIsSet("KALTEST_CUPS_CLIENT_READS_PPDS"))
        GTEST_SKIP() << "this client reads the PPD files and asks for none";
    ASSERT_TRUE(gFetch->AddPpdQueue(kNoDefault, NoDefaultPpd()));
    struct TCase {
        const char* Name;
        TPpdFault Fault;
        int Bytes;
        const char* Why; // in what the print raises
    };
    const TCase cases[] = {
        {"shorter than its Content-Length", TPpdFault::CutClose, 300, "sent 300 of the"},
        {"a redirect", TPpdFault::Redirect, -1, "Moved Permanently"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!ChoosePrinter(kNoDefault))
            return;
        TExStringGrid* g = WithCellNames(NewGrid(3, 5));
        const qsizetype before = gFetch->Jobs(kNoDefault).size();
        ASSERT_TRUE(gFetch->FaultAtPpdRequest(c.Fault, 0, c.Bytes));
        const QString raised = RaisedBy([&] { g->Print(); });
        EXPECT_TRUE(gFetch->PpdFaultMet()) << "the print asked for no PPD";
        gFetch->ClearPpdFault();
        EXPECT_TRUE(raised.startsWith(QStringLiteral("Printer \"%1\" is not available: the paper it prints is not known")
                                          .arg(kNoDefault)))
            << raised.toStdString();
        EXPECT_NE(raised.indexOf(QString::fromLatin1(c.Why)), -1) << raised.toStdString();
        EXPECT_EQ(gFetch->Jobs(kNoDefault).size(), before);
        std::cout << "[ answer   ] " << c.Name << " | " << kNoDefault.toStdString() << " | program: raised \""
                  << raised.toStdString() << "\"\n";

        QFile::remove(gFetch->OutputFile(kNoDefault));
        EXPECT_EQ(RaisedBy([&] { g->Print(); }), QString()) << "the print after";
        EXPECT_TRUE(gFetch->WaitIdle(kNoDefault));
        EXPECT_EQ(CameOut({gFetch->OutputFile(kNoDefault)}), OnePageOf(kA4)) << "the print after";
    }
}

} // namespace
