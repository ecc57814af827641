// The program's printer against a print system that refuses a request with
// an HTTP status of failure instead of an IPP answer (a login the client
// cannot give, "Forbidden", a server error), played by the relay between
// the client and the test's own scheduler, at each step of a print: the
// listing of the printers, the default printer, whether the printer is
// there, its PPD, the job's creation, its document and, once a document got
// no answer, the job's state. The print raises saying what the print system
// answered and when, as lp, run on the same refusal, says what it answered;
// a job refused its document is cancelled.
#include "CupsScheduler.h"
#include "PrintCases.h"

#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Printers.h"
#include "support/GridOnFormTest.h"

#include <QFile>

#include <cups/cups.h>

#include <iostream>
#include <map>
#include <string>

using namespace KalTest;

namespace {

TCupsScheduler* gRef = nullptr;
QString gNoRef;
const QString kRefQueue = QStringLiteral("RefusedLegal");
// A class of two queues: its paper is told by its members' PPDs.
const QString kRefClass = QStringLiteral("RefusedClass");
const QStringList kRefMembers = {QStringLiteral("RefusedMember1"), QStringLiteral("RefusedMember2")};
// A queue whose jobs the scheduler itself takes only from a user who gives
// a password.
const QString kRefPassword = QStringLiteral("RefusedPassword");

// The words the client has for the statuses the cases answer with.
QString WordsOf(int Status)
{
    return QString::fromUtf8(httpStatus(http_status_t(Status)));
}

// What lp said when it did not take the witness's document (its error
// without the program's name: "Unauthorized"), or "job taken".
QString LpSaid(const QString& Queue)
{
    QString why;
    if (gRef->Lp(Queue, gRef->PortraitDocument(), {}, &why) == Queue)
        return QStringLiteral("job taken");
    return why.section(QStringLiteral(": "), 1).trimmed();
}

// What a case expects: the text with %1 the test's queue, %2 the print
// system's words and %3 the job.
QString Filled(const char* Text, const QString& Words, int Job)
{
    return QString::fromLatin1(Text)
        .replace(QStringLiteral("%1"), kRefQueue)
        .replace(QStringLiteral("%2"), Words)
        .replace(QStringLiteral("%3"), QString::number(Job));
}

// The jobs the queue was given since Before (their states by id).
std::map<int, int> NewJobs(const QString& Queue, const std::map<int, int>& Before)
{
    std::map<int, int> made;
    for (const auto& [id, state] : gRef->JobStates(Queue))
        if (!Before.count(id))
            made[id] = state;
    return made;
}

class CupsRefusalTest : public GridOnFormTest {
protected:
    static void SetUpTestSuite()
    {
        if (gRef || !gNoRef.isEmpty())
            return;
        gRef = SharedCupsScheduler(gNoRef);
        if (!gRef)
            return;
        gRef->AddQueue(kRefQueue, {kLegal, kLetter});
        for (const QString& m : kRefMembers)
            gRef->AddQueue(m, {kLegal, kLetter});
        gRef->AddClass(kRefClass, kRefMembers);
        gRef->AddQueue(kRefPassword, {kLegal, kLetter});
        gRef->RequirePassword(kRefPassword);
    }
    void SetUp() override
    {
        GridOnFormTest::SetUp();
        if (!gRef)
            GTEST_SKIP() << "no CUPS scheduler of the test's own could start here: " << gNoRef.toStdString();
        if (qEnvironmentVariableIsSet("KALTEST_CUPS_CLIENT_READS_PPDS"))
            GTEST_SKIP() << "this client reads the PPD files and asks for none";
    }
    // A small grid to print on the test's queue, chosen, or the default
    // printer (Default); nullptr, with a test failure, when the queue is not
    // listed.
    TExStringGrid* GridFor(bool Default)
    {
        if (!ChoosePrinter(kRefQueue))
            return nullptr;
        if (Default) {
            if (!gRef->SetDefault(kRefQueue))
                return nullptr;
            Printer()->SetPrinterIndex(-1);
        }
        return WithCellNames(NewGrid(3, 5));
    }
    void TearDown() override
    {
        if (gRef) {
            gRef->ClearMisbehaviour();
            for (const QString& q : QStringList{kRefQueue, kRefClass, kRefPassword} + kRefMembers)
                gRef->CancelAll(q);
        }
        GridOnFormTest::TearDown();
    }
};

// Each step of a print refused with 401 (a login the client cannot give:
// it asks nobody for a password) and with 403: the print raises naming the
// printer (or the default printer), what it did not do and what the print
// system answered when asked what, the same words lp gives for the same
// answer (lp meets it at the same request where it makes one, else at its
// job's creation). A job refused its document is cancelled; one whose state
// or cancelling is refused stays as it was, and the print says that its
// fate could not be learned, or that it could not be cancelled. Nothing
// prints.
TEST_F(CupsRefusalTest, ARefusalAtEachStepOfAPrintSaysWhatThePrintSystemAnswered)
{
    struct TCase {
        const char* Name;
        QStringList Refused;      // the operations the relay refuses during the print
        TRefuseWhen When;
        bool DocumentReset;       // the document taken and its connection reset, unanswered
        bool Default;             // no printer chosen: the default one prints
        QStringList LpRefused;    // the operations the relay refuses lp
        const char* Expected;     // what the print raises: %1 the queue, %2 the words, %3 the job
        bool MadeJob;             // the print made a job (cancelled, or left as it was)
        bool JobLeft = false;     // that job is left waiting (its state or its cancelling refused)
    };
    const QStringList createJob{QStringLiteral("Create-Job")}, sendDocument{QStringLiteral("Send-Document")};
    const TCase cases[] = {
        {"the list of printers, a printer chosen", {QStringLiteral("CUPS-Get-Printers")}, TRefuseWhen::AtOnce, false,
         false, createJob,
         "Printer \"%1\" is not available: the print system answered \"%2\" when asked for the list of printers",
         false},
        {"the list of printers, the default printer", {QStringLiteral("CUPS-Get-Printers")}, TRefuseWhen::AtOnce,
         false, true, createJob,
         "The default printer is not available: the print system answered \"%2\" when asked for the list of printers",
         false},
        {"the default printer",
         {QStringLiteral("CUPS-Get-Default"), QStringLiteral("Get-Printer-Attributes")},
         TRefuseWhen::AtOnce, false, true, createJob,
         "The default printer is not available: the print system answered \"%2\" when asked for the default printer",
         false},
        {"whether the printer is there", {QStringLiteral("Get-Printer-Attributes")}, TRefuseWhen::AtOnce, false, false,
         createJob,
         "Printer \"%1\" is not available: the print system answered \"%2\" when asked whether printer \"%1\" is "
         "there",
         false},
        {"the job's creation", createJob, TRefuseWhen::AtOnce, false, false, createJob,
         "Printer \"%1\" did not take the job: the print system answered \"%2\" when asked to make a job on printer "
         "\"%1\"",
         false},
        {"the document, at once", sendDocument, TRefuseWhen::AtOnce, false, false, sendDocument,
         "Printer \"%1\" did not take the document: the print system answered \"%2\" when sent the document of job "
         "%3 on printer \"%1\"; job %3 was cancelled",
         true},
        {"the document, once it came whole", sendDocument, TRefuseWhen::AfterBody, false, false, sendDocument,
         "Printer \"%1\" did not take the document: the print system answered \"%2\" when sent the document of job "
         "%3 on printer \"%1\"; job %3 was cancelled",
         true},
        {"the document and the job's cancelling", {QStringLiteral("Send-Document"), QStringLiteral("Cancel-Job")},
         TRefuseWhen::AtOnce, false, false, sendDocument,
         "Printer \"%1\" did not take the document: the print system answered \"%2\" when sent the document of job "
         "%3 on printer \"%1\"; job %3 could not be cancelled: the print system answered \"%2\" when asked to cancel "
         "job %3",
         true, true},
        {"the job's state, its document unanswered", {QStringLiteral("Get-Job-Attributes")}, TRefuseWhen::AtOnce, true,
         false, createJob,
         "Printer \"%1\" did not answer the document: the print system ended the connection before it answered; "
         "what became of job %3 could not be learned: the print system answered \"%2\" when asked for the state of "
         "job %3",
         true, true},
    };
    for (const int status : {401, 403}) {
        const QString words = WordsOf(status);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(status) + ", " + c.Name);
            TExStringGrid* g = GridFor(c.Default);
            if (!g)
                return;
            QFile::remove(gRef->OutputFile(kRefQueue));
            const std::map<int, int> before = gRef->JobStates(kRefQueue);
            ASSERT_TRUE(gRef->Refuse(c.Refused, status, c.When));
            if (c.DocumentReset) {
                ASSERT_TRUE(gRef->Misbehave(TMisbehaviour::DocumentReset));
            }
            const QString raised = RaisedBy([&] { g->Print(); });
            const int refusals = gRef->Refusals();
            gRef->ClearMisbehaviour();
            EXPECT_GE(refusals, 1) << "the print met no refusal";

            const std::map<int, int> made = NewJobs(kRefQueue, before);
            const int job = made.empty() ? 0 : made.begin()->first;
            EXPECT_EQ(raised, Filled(c.Expected, words, job));
            EXPECT_EQ(made.size(), c.MadeJob ? 1u : 0u) << "jobs made";
            // A job refused its document is cancelled; one whose state was
            // not learned is left waiting for its document.
            if (c.MadeJob && job && c.JobLeft) {
                EXPECT_LE(made.begin()->second, int(IPP_JSTATE_HELD)) << "the job's state";
            } else if (c.MadeJob && job) {
                EXPECT_EQ(made.begin()->second, int(IPP_JSTATE_CANCELED)) << "the job's state";
            }
            gRef->CancelAll(kRefQueue);
            gRef->WaitIdle(kRefQueue, 5000);
            EXPECT_FALSE(QFile::exists(gRef->OutputFile(kRefQueue))) << "a job printed";

            // The witness: lp, refused with the same answer.
            ASSERT_TRUE(gRef->Refuse(c.LpRefused, status, c.When));
            const QString lp = LpSaid(kRefQueue);
            const int lpRefusals = gRef->Refusals();
            gRef->ClearMisbehaviour();
            gRef->CancelAll(kRefQueue);
            EXPECT_GE(lpRefusals, 1) << "lp met no refusal";
            EXPECT_EQ(lp, words) << "what lp said";
            EXPECT_NE(raised.indexOf(QStringLiteral("answered \"%1\"").arg(lp)), -1)
                << raised.toStdString() << " | lp: " << lp.toStdString();
            std::cout << "[ refusal  ] " << status << ", " << c.Name << " | program: \"" << raised.toStdString()
                      << "\" | lp: \"" << lp.toStdString() << "\"\n";
        }
    }
    Printer()->SetPrinterIndex(-1);
}

// The PPD refused with 401 and 403: a queue prints on the paper the
// scheduler states for it, as lp prints (lp asks for no PPD); a class, whose
// paper its members' PPDs tell, raises naming itself, its member and what
// the print system answered when asked for the member's PPD, and gets no
// job.
TEST_F(CupsRefusalTest, APpdRefusedLeavesAQueueOnItsStatedPaperAndAClassSaysWhy)
{
    for (const int status : {401, 403}) {
        const QString words = WordsOf(status);
        for (const QString& printer : {kRefQueue, kRefClass}) {
            SCOPED_TRACE(std::to_string(status) + ", " + printer.toStdString());
            const bool isClass = printer == kRefClass;
            const QStringList outputs = OutputsOf(*gRef, isClass ? kRefMembers : QStringList{kRefQueue});
            if (!ChoosePrinter(printer))
                return;
            TExStringGrid* g = WithCellNames(NewGrid(3, 5));
            RemoveFiles(outputs);
            const qsizetype before = gRef->Jobs(printer).size();
            ASSERT_TRUE(gRef->Refuse({QStringLiteral("GET")}, status));
            const QString raised = RaisedBy([&] { g->Print(); });
            const int refusals = gRef->Refusals();
            gRef->ClearMisbehaviour();
            EXPECT_GE(refusals, 1) << "the print asked for no PPD";
            gRef->WaitIdle(printer);
            const QString program = CameOut(outputs);
            const qsizetype jobs = gRef->Jobs(printer).size();
            ASSERT_TRUE(gRef->Refuse({QStringLiteral("GET")}, status));
            const QString lp = LpPrinted(*gRef, printer, outputs);
            gRef->ClearMisbehaviour();
            std::cout << "[ refusal  ] " << status << ", the PPD of " << printer.toStdString() << " | program: "
                      << (raised.isEmpty() ? program.toStdString() : "raised \"" + raised.toStdString() + "\"")
                      << " | lp: " << lp.toStdString() << "\n";
            EXPECT_EQ(lp, OnePageOf(kLegal)) << "what lp printed";
            if (!isClass) {
                EXPECT_EQ(raised, QString());
                EXPECT_EQ(program, OnePageOf(kLegal)) << "what the program printed";
                continue;
            }
            EXPECT_EQ(raised, QStringLiteral("Printer \"%1\" is not available: the paper its members print is not known "
                                             "(the print system answered \"%2\" when asked for the PPD of \"%3\")")
                                  .arg(kRefClass, words, kRefMembers.first()));
            EXPECT_EQ(jobs, before) << "a job reached the class";
        }
    }
}

// The scheduler itself refuses a job to a user who gives no password (the
// client logs in with the user's own credentials, which do not make the
// user the queue wants): the print says what it answered, as lp does.
TEST_F(CupsRefusalTest, TheSchedulersOwnRefusalIsTold)
{
    if (!ChoosePrinter(kRefPassword))
        return;
    TExStringGrid* g = WithCellNames(NewGrid(3, 5));
    const qsizetype before = gRef->Jobs(kRefPassword).size();
    const QString raised = RaisedBy([&] { g->Print(); });
    const QString lp = LpSaid(kRefPassword);
    std::cout << "[ refusal  ] the scheduler's own | program: \"" << raised.toStdString() << "\" | lp: \""
              << lp.toStdString() << "\"\n";
    EXPECT_EQ(gRef->Jobs(kRefPassword).size(), before) << "a job reached the queue";
    EXPECT_NE(lp, QStringLiteral("job taken"));
    EXPECT_EQ(raised, QStringLiteral("Printer \"%1\" did not take the job: the print system answered \"%2\" when asked to "
                                     "make a job on printer \"%1\"")
                          .arg(kRefPassword, lp));
}

// A refusal in IPP ("200 OK" with an IPP status of failure and the print
// system's own status-message, here not in ASCII) is told in the print
// system's own words at every step, as lp tells it: as they stand where the
// printer is named already, with what was asked at the listing, where the
// client would list no printer (and the print would say that there is no
// default printer, or that the one chosen is not valid).
TEST_F(CupsRefusalTest, AnIppRefusalIsToldInThePrintSystemsOwnWords)
{
    const QByteArray message = "Drucken f\xc3\xbcr diese Gruppe gesperrt \xe2\x80\x93 Wartung";
    struct TCase {
        const char* Name;
        QStringList Refused;
        bool DocumentReset;
        bool Default;
        const char* Expected; // %1 the queue, %2 the message, %3 the job
    };
    const TCase cases[] = {
        {"the list of printers, a printer chosen", {QStringLiteral("CUPS-Get-Printers")}, false, false,
         "Printer \"%1\" is not available: the print system answered \"%2\" when asked for the list of printers"},
        {"the list of printers, the default printer", {QStringLiteral("CUPS-Get-Printers")}, false, true,
         "The default printer is not available: the print system answered \"%2\" when asked for the list of printers"},
        {"whether the printer is there", {QStringLiteral("Get-Printer-Attributes")}, false, false,
         "Printer \"%1\" is not available: %2"},
        {"the job's creation", {QStringLiteral("Create-Job")}, false, false, "%2"},
        {"the document", {QStringLiteral("Send-Document")}, false, false, "%2"},
        {"the job's state, its document unanswered", {QStringLiteral("Get-Job-Attributes")}, true, false,
         "Printer \"%1\" did not answer the document: the print system ended the connection before it answered; "
         "what became of job %3 could not be learned: %2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = GridFor(c.Default);
        if (!g)
            return;
        const std::map<int, int> before = gRef->JobStates(kRefQueue);
        ASSERT_TRUE(gRef->RefuseInIpp(c.Refused, IPP_STATUS_ERROR_FORBIDDEN, message));
        if (c.DocumentReset) {
            ASSERT_TRUE(gRef->Misbehave(TMisbehaviour::DocumentReset));
        }
        const QString raised = RaisedBy([&] { g->Print(); });
        const int refusals = gRef->Refusals();
        gRef->ClearMisbehaviour();
        const std::map<int, int> made = NewJobs(kRefQueue, before);
        gRef->CancelAll(kRefQueue);
        ASSERT_TRUE(gRef->RefuseInIpp({QStringLiteral("Create-Job")}, IPP_STATUS_ERROR_FORBIDDEN, message));
        const QString lp = LpSaid(kRefQueue);
        gRef->ClearMisbehaviour();
        std::cout << "[ refusal  ] in IPP, " << c.Name << " | program: \"" << raised.toStdString() << "\" | lp: \""
                  << lp.toStdString() << "\"\n";
        EXPECT_GE(refusals, 1) << "the print met no refusal";
        EXPECT_EQ(lp, QString::fromUtf8(message)) << "what lp said";
        EXPECT_EQ(raised, Filled(c.Expected, QString::fromUtf8(message), made.empty() ? 0 : made.begin()->first));
        // Nothing waits to print: a job refused its document is cancelled.
        for (const auto& [id, state] : made) {
            EXPECT_TRUE(c.DocumentReset || state == IPP_JSTATE_CANCELED) << "job " << id << " in state " << state;
        }
    }
    Printer()->SetPrinterIndex(-1);
}

// A print system whose own words are far longer than IPP lets a status
// message be (255 octets) is shown at most 255 characters of them, the
// last an ellipsis, at the job's creation and at the listing, however long they
// are; lp prints them whole.
TEST_F(CupsRefusalTest, AnOverlongAnswerIsCut)
{
    // Characters of two bytes in UTF-8, and one of two UTF-16 units (a
    // smiling face) where the cut falls: it goes whole.
    const QString longWords =
        QString(253, QChar(0x00fc)) + QString::fromUtf8("\xf0\x9f\x98\x80") + QString(30000, QLatin1Char('w'));
    struct TCase {
        const char* Name;
        QString Refused;
        const char* Expected; // %1 the queue, %2 the words as shown
    };
    const TCase cases[] = {
        {"the job's creation", QStringLiteral("Create-Job"), "%2"},
        {"the list of printers", QStringLiteral("CUPS-Get-Printers"),
         "Printer \"%1\" is not available: the print system answered \"%2\" when asked for the list of printers"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TExStringGrid* g = GridFor(false);
        if (!g)
            return;
        ASSERT_TRUE(gRef->RefuseInIpp({c.Refused}, IPP_STATUS_ERROR_NOT_POSSIBLE, longWords.toUtf8()));
        const QString raised = RaisedBy([&] { g->Print(); });
        gRef->ClearMisbehaviour();
        gRef->CancelAll(kRefQueue);
        std::cout << "[ refusal  ] in IPP, " << longWords.toUtf8().size() << " bytes of words, " << c.Name
                  << " | program: " << raised.size() << " characters: \"" << raised.left(300).toStdString() << "...\"\n";
        EXPECT_EQ(raised, Filled(c.Expected, longWords.left(253) + QChar(0x2026), 0));
    }
}

// A failure status other than a login's or a refusal's reaches the user
// too, at the job's creation: in the client's words for it ("Not Found",
// "Internal Server Error", "Service Unavailable", as lp says), or by its
// number where the client has none (lp says "Unknown"), whatever the
// server's own words on its status line. So does a login refused after the
// client gave the user's own credentials.
TEST_F(CupsRefusalTest, AnyStatusOfFailureIsTold)
{
    struct TCase {
        int Status;
        const char* Reason; // the server's own words on the status line
        const char* Told;   // in what the print raises
        const char* Lp;     // what lp says
        bool OwnLogin = false; // 401 asks for the user's own credentials too, and refuses them
    };
    const TCase cases[] = {
        {401, "Unauthorized", "Unauthorized", "Unauthorized", true},
        {404, "Not Found", "Not Found", "Not Found"},
        {500, "Internal Server Error", "Internal Server Error", "Internal Server Error"},
        {503, "Service Unavailable", "Service Unavailable", "Service Unavailable"},
        {418, "I'm a teapot", "418", "Unknown"},
        {499, "", "499", "Unknown"},
        {403, "Verboten f\xc3\xbcr \"alle\"", "Forbidden", "Forbidden"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Status);
        TExStringGrid* g = GridFor(false);
        if (!g)
            return;
        const qsizetype before = gRef->Jobs(kRefQueue).size();
        ASSERT_TRUE(gRef->Refuse({QStringLiteral("Create-Job")}, c.Status, TRefuseWhen::AtOnce, c.Reason, c.OwnLogin));
        const QString raised = RaisedBy([&] { g->Print(); });
        const int refusals = gRef->Refusals();
        gRef->ClearMisbehaviour();
        ASSERT_TRUE(gRef->Refuse({QStringLiteral("Create-Job")}, c.Status, TRefuseWhen::AtOnce, c.Reason, c.OwnLogin));
        const QString lp = LpSaid(kRefQueue);
        gRef->ClearMisbehaviour();
        std::cout << "[ refusal  ] " << c.Status << " " << c.Reason << " | program: \"" << raised.toStdString()
                  << "\" | lp: \"" << lp.toStdString() << "\"\n";
        EXPECT_GE(refusals, c.OwnLogin ? 2 : 1) << "the print met no refusal, or gave no login";
        EXPECT_EQ(raised, Filled("Printer \"%1\" did not take the job: the print system answered \"%2\" when asked to "
                                 "make a job on printer \"%1\"",
                                 QString::fromUtf8(c.Told), 0));
        EXPECT_EQ(lp, QString::fromLatin1(c.Lp));
        EXPECT_EQ(gRef->Jobs(kRefQueue).size(), before) << "a job reached the queue";
    }
}

} // namespace
