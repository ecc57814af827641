// The clipboard shared with another program on a real X server: xclip, a
// process of its own, reads what a grid copy offers (text/plain, text/html,
// text/rtf) and offers text, its lines ended by LF alone, that the grid
// pastes. The program's loop runs all the while: it answers xclip's requests.
#include "display/ScreenReadBack.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "support/ToolkitApp.h"
#include "support/ToolkitTest.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The fixture runs xclip as a second process against a grid in this one: a test fills or selects
// cells, copies or pastes, and compares what crossed the clipboard with the cells. While xclip
// exchanges data the waits go through Pump, since a request for a clipboard this program owns is
// answered only from its own event loop. Offer is the one process kept between calls; it is null
// unless the test offers text.
class ClipboardWithOthersTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        KalTest::EnsureToolkitApp();
        ToolkitTest::SetUp();
    }
    void TearDown() override
    {
        // The offering xclip serves requests until it is ended, so it is killed, then waited for
        // before its QProcess is deleted. Tests that only read leave Offer null.
        if (Offer) {
            Offer->kill();
            Offer->waitForFinished(5000);
            delete Offer;
            Offer = nullptr;
        }
        ToolkitTest::TearDown();
        DrainPostedMessages();
    }

    static void Pump(int ms) { ScreenReadBack::RunLoopFor(ms); }

    // What xclip reads from the clipboard under `target`.
    static QByteArray ReadAs(const char* target)
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-target"), QString::fromLatin1(target)});
        EXPECT_TRUE(xclip.waitForStarted(5000)) << "xclip is missing";
        QElapsedTimer t;
        t.start();
        // A blocking waitForFinished would stall here: xclip waits for this program's answer, and
        // the loop that gives it would not be running.
        while (xclip.state() != QProcess::NotRunning && t.elapsed() < KalTest::UnderLoad(15000))
            Pump(20);
        EXPECT_EQ(xclip.exitCode(), 0) << target << ": " << xclip.readAllStandardError().constData();
        return xclip.readAllStandardOutput();
    }

    // xclip takes the clipboard with `text` (UTF-8) and serves it until the
    // test ends.
    void OfferAsOtherProgram(const QByteArray& text)
    {
        Offer = new QProcess;
        // xclip reports its state on standard error; merged, it arrives through readAll below.
        Offer->setProcessChannelMode(QProcess::MergedChannels);
        // With -quiet xclip stays in the foreground, so this QProcess is the one that holds the
        // selection and killing it withdraws the text.
        Offer->start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-quiet"),
                                                QStringLiteral("-selection"), QStringLiteral("clipboard")});
        ASSERT_TRUE(Offer->waitForStarted(5000)) << "xclip is missing";
        Offer->write(text);
        // xclip reads its input to the end before it takes the selection, so the channel has to be
        // closed for the wait below to end.
        Offer->closeWriteChannel();
        // xclip says when it holds the selection.
        QElapsedTimer t;
        t.start();
        QByteArray said;
        // The output is gathered across rounds because the message may come in pieces. A paste
        // before it could still read the previous clipboard owner.
        while (t.elapsed() < KalTest::UnderLoad(15000) && !said.contains("Waiting")) {
            Pump(20);
            said += Offer->readAll();
        }
        ASSERT_TRUE(said.contains("Waiting")) << said.constData();
        Pump(100);
    }

    TExStringGrid* NewGrid(int cols, int rows)
    {
        ShownForm(600, 400);
        auto* g = NewObject<TExStringGrid>(Form);
        g->SetParent(Form);
        g->SetBounds(0, 0, 600, 400);
        g->SetColCount(cols);
        g->SetRowCount(rows);
        // The two options are added to those the grid already has.
        g->SetOptions(g->Options() | goEditing | goRangeSelect);
        Application()->ProcessMessages();
        return g;
    }

    // Numeric character references made characters.
    static QString Resolved(QString html)
    {
        static const QRegularExpression ref(QStringLiteral("&#(\\d+);"));
        QRegularExpressionMatch m;
        // The search starts again at the front after each replacement. A reference has at least
        // four characters and becomes one or two, so the text shrinks and the loop ends. Only
        // decimal references match.
        while ((m = ref.match(html)).hasMatch()) {
            // A whole code point is kept, as it may need two QChars: &#128512; becomes a surrogate
            // pair.
            const char32_t cp = m.captured(1).toUInt();
            html.replace(m.capturedStart(), m.capturedLength(), QString::fromUcs4(&cp, 1));
        }
        return html;
    }

    QProcess* Offer = nullptr;
};

// A tab-separated reader of the text, as spreadsheets read it: quoted values
// keep their tabs and line breaks, doubled quotes are one.
QList<QStringList> ReadTabSeparated(const QString& text)
{
    // There is always a last row to append to, at first an empty one.
    QList<QStringList> rows{{}};
    QString v;
    bool inQuotes = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes a doubled quote adds one and skips its twin, so "say ""hi""" reads as
            // say "hi"; a lone quote closes the value.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                v += c, ++i;
            else if (c == '"')
                inQuotes = false;
            else
                v += c;
        } else if (c == '"' && v.isEmpty() && !wasQuoted) {
            // Quotes open only at the start of a value; in ab"c the quote is plain text. wasQuoted
            // also tells a quoted empty value from no value.
            inQuotes = wasQuoted = true;
        } else if (c == '\t') {
            rows.last() << v;
            v.clear();
            wasQuoted = false;
        } else if (c == '\r' || c == '\n') {
            // CR and LF together end one row, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            rows.last() << v;
            v.clear();
            wasQuoted = false;
            rows.append(QStringList());
        } else {
            v += c;
        }
    }
    // The last value may lack a line end: "a\tb" still owes b here, and "a\t" an empty second
    // value.
    if (!v.isEmpty() || wasQuoted || !rows.last().isEmpty())
        rows.last() << v;
    // A final line end has opened a row that nothing filled; it is dropped, so "a\r\n" gives one
    // row and empty text none.
    if (rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

TEST_F(ClipboardWithOthersTest, AnotherProgramReadsTheCopiedCellsAsTheGridHoldsThem)
{
    auto* g = NewGrid(4, 4);
    // Each cell tests one hazard: a bare LF, quotes, a CR LF pair, characters beyond ASCII, a tab.
    const QList<QStringList> cells = {
        {"left", "lf\nonly"},
        {"say \"hi\"", "two\r\nlines"},
        {QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), "tab\there"},
    };
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < 2; ++c)
            g->SetCells(1 + c, 1 + r, cells[r][c]);
    g->SetSelection(TGridRect{1, 1, 2, 3});
    g->CopySelectionToClipboard();
    Pump(100);

    const QByteArray targets = ReadAs("TARGETS");
    for (const char* t : {"UTF8_STRING", "text/plain"})
        EXPECT_TRUE(targets.contains(t)) << targets.constData();
    for (const char* t : {"UTF8_STRING", "text/plain"}) {
        const QByteArray text = ReadAs(t);
        // Only values with a tab, quote or line break are quoted. Breaks inside a value stay as
        // they were, while each row ends with CR LF.
        EXPECT_EQ(text, "left\t\"lf\nonly\"\r\n\"say \"\"hi\"\"\"\t\"two\r\nlines\"\r\n"
                        "caf\xC3\xA9 \xE2\x82\xAC\t\"tab\there\"\r\n")
            << t;
        EXPECT_EQ(ReadTabSeparated(QString::fromUtf8(text)), cells) << t << ": " << text.constData();
    }
}

TEST_F(ClipboardWithOthersTest, AnotherProgramReadsTheWholeRichTextOfACell)
{
    auto* g = NewGrid(3, 3);
    g->Navigation()->AllowRTFClipboard = true;
    // In the plain text read below, \'e9 becomes é and \par a CR LF.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 caf\\'e9\\par two lines}");
    g->SetCells(1, 1, rtf);
    g->SetSelection(TGridRect{1, 1, 1, 1});
    g->CopySelectionToClipboard();
    Pump(100);
    EXPECT_EQ(ReadAs("text/rtf"), rtf.toLatin1());
    // One cell: its plain text alone.
    EXPECT_EQ(QString::fromUtf8(ReadAs("UTF8_STRING")), QStringLiteral("caf\u00e9\r\ntwo lines"));
}

// A single copied cell reaches another program as its text alone, quotes,
// tabs and line breaks as the cell holds them.
TEST_F(ClipboardWithOthersTest, AnotherProgramReadsOneCopiedCellAsItsTextAlone)
{
    auto* g = NewGrid(3, 3);
    // Under the quoting used for several cells, the first value would arrive as "Room ""A""".
    for (const QString& cell : {QStringLiteral("Room \"A\""), QStringLiteral("\"two\"\r\nlines\tand a tab")}) {
        g->SetCells(1, 1, cell);
        g->SetSelection(TGridRect{1, 1, 1, 1});
        g->CopySelectionToClipboard();
        Pump(100);
        for (const char* t : {"UTF8_STRING", "text/plain"})
            EXPECT_EQ(QString::fromUtf8(ReadAs(t)), cell) << t;
    }
}

TEST_F(ClipboardWithOthersTest, AnotherProgramReadsEveryCharacterOfTheMarkup)
{
    auto* g = NewGrid(3, 2);
    const QString latin = QString::fromUtf8("\xC3\xA9 \xC3\xBC \xC3\x9F \xE2\x82\xAC");
    // An emoji outside the 16-bit range, then Hebrew letters.
    const QString beyond = QString::fromUtf8("\xF0\x9F\x98\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    g->SetCells(1, 1, latin);
    g->SetCells(2, 1, beyond);
    g->CopyToClipBoardAsHTML();
    Pump(100);
    const QByteArray html = ReadAs("text/html");
    const QString text = QString::fromUtf8(html);
    // Invalid bytes decode to U+FFFD and would not encode back to the same bytes.
    ASSERT_EQ(text.toUtf8(), html) << "not UTF-8: " << html.constData();
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    static const QRegularExpression charset(QStringLiteral("charset=([A-Za-z0-9_-]+)"));
    EXPECT_EQ(charset.match(text).captured(1).toLower(), QStringLiteral("utf-8")) << html.constData();
    // The markup may hold the characters directly or as numeric references; both compare equal
    // once resolved.
    const QString shown = Resolved(text);
    EXPECT_TRUE(shown.contains(QStringLiteral(">") + latin + QStringLiteral("<"))) << html.constData();
    EXPECT_TRUE(shown.contains(QStringLiteral(">") + beyond + QStringLiteral("<"))) << html.constData();
}

TEST_F(ClipboardWithOthersTest, TextOfAnotherProgramWithLineFeedsPastesIntoRows)
{
    auto* g = NewGrid(4, 5);
    OfferAsOtherProgram("a\tb\nc\td\n\"x\ny\"\t\"say \"\"hi\"\"\"\n");
    g->SetSelection(TGridRect{1, 1, 1, 1});
    g->PasteSelectionFromClipboard();
    // The selection is one cell, yet the paste fills three rows from it. The LF inside quotes
    // stays in its cell, and the empty fourth row shows that the final LF adds nothing.
    const QList<QStringList> want = {{"a", "b"}, {"c", "d"}, {"x\ny", "say \"hi\""}, {"", ""}};
    for (int r = 0; r < want.size(); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(g->Cells(1 + c, 1 + r), want[r][c]) << c << "," << r;
}

} // namespace
