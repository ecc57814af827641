// Borders on a real X server: the fixed dialogs tell the window manager
// that their size cannot change and offer no minimise or maximise box; the
// open-project list keeps its sizing border.
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"

#include "app/UAbout.h"
#include "app/UBootTCP.h"
#include "app/UComon.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/ULanguage.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/UParGen.h"
#include "app/USoftOptions.h"
#include "editors/UCAN_Rec_Frames.h"
#include "editors/UCAN_Send_Frame.h"
#include "editors/UDMXDefVal.h"
#include "editors/UDNet.h"
#include "editors/UDefOffset.h"
#include "editors/UKNXAccess.h"
#include "editors/UModbus_TCP_Master_Set_Access.h"
#include "editors/UReceiveCAN.h"
#include "editors/UReceiveJ1939.h"
#include "editors/USetAccess.h"
#include "editors/USet_PDO_Access.h"
#include "editors/USet_SDO_Client_Access.h"
#include "editors/USet_SDO_Server_Access.h"
#include "editors/UTransmitCAN.h"
#include "editors/UTransmitJ1939.h"
#include "editors/U_Rec_Info.h"
#include "editors/U_Sen_Info.h"
#include "image/dialogs/UProfinetFileName.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UNewIDNode.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "support/ToolkitApp.h"

#include <QProcess>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ScreenReadBack;

// Places and sizes read as such in a failure.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << "x" << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}

namespace {

// What the window manager is told of a window.
struct TWmHints {
    QSize Min, Max;        // empty when not given
    bool Maximise = true;  // the maximise box and function are offered
    bool Minimise = true;
};

QSize Hint_Size(const QString& hints, const char* which)
{
    const QRegularExpression re(QStringLiteral("program specified %1 size: (\\d+) by (\\d+)").arg(QLatin1String(which)));
    const auto m = re.match(hints);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

// _MOTIF_WM_HINTS: flags, functions, decorations. With the "all" bit set the
// other bits take away; without it they give.
bool Motif_Offers(const QList<unsigned>& v, int field, unsigned bit)
{
    if (v.size() < 3 || !(v[0] & (field == 1 ? 1u : 2u)))
        return true;  // nothing said: the window manager's default, every box
    const unsigned f = v[field];
    return (f & 1u) ? !(f & bit) : (f & bit) != 0;
}

TWmHints Read_Hints(QWidget* w)
{
    TWmHints h;
    const QString normal = XProp(w, QStringLiteral("WM_NORMAL_HINTS"));
    h.Min = Hint_Size(normal, "minimum");
    h.Max = Hint_Size(normal, "maximum");
    QList<unsigned> motif;
    const QString m = XProp(w, QStringLiteral("_MOTIF_WM_HINTS"));
    const int eq = int(m.indexOf(QLatin1Char('=')));
    if (eq >= 0)
        for (const QString& part : m.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            motif << part.trimmed().toUInt(nullptr, 0);
    // Functions: minimise 0x8, maximise 0x10; decorations: 0x20, 0x40.
    h.Maximise = Motif_Offers(motif, 1, 0x10) && Motif_Offers(motif, 2, 0x40);
    h.Minimise = Motif_Offers(motif, 1, 0x08) && Motif_Offers(motif, 2, 0x20);
    return h;
}

// The window's place and size as the X server has them: the client area's
// top-left corner on the root window and its size.
QRect Server_Geometry(QWidget* w)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                        QString::number(w->winId())});
    if (!p.waitForFinished(int(KalTest::UnderLoad(60000))))
        return QRect();
    QRect r;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int v = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QLatin1String("X=")))
            r.moveLeft(v);
        else if (line.startsWith(QLatin1String("Y=")))
            r.moveTop(v);
        else if (line.startsWith(QLatin1String("WIDTH=")))
            r.setWidth(v);
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            r.setHeight(v);
    }
    return r;
}

// Moves and sizes the window from outside the program, as a window manager
// does when a person drags it or maximises it.
void Configure_From_Outside(QWidget* w, const QRect& r)
{
    const QString id = QString::number(w->winId());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), id, QString::number(r.x()),
                                                 QString::number(r.y())});
    if (!r.size().isEmpty())
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), id, QString::number(r.width()),
                                                     QString::number(r.height())});
}

// Runs the loop until the server shows the window at `r`, for at most ms
// (stretched by the machine's load); answers the place it ends at.
QRect Settle_At(QWidget* w, const QRect& r, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    QRect now = Server_Geometry(w);
    while (now != r && t.elapsed() < KalTest::UnderLoad(ms)) {
        Settle(50);
        now = Server_Geometry(w);
    }
    // Long enough for a move back, had the program asked for one.
    Settle(300);
    return Server_Geometry(w);
}

class Borders : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KalTest::EnsureToolkitApp(); }
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        DisplayKit::UseProgramFolder(Tmp.path());
        Set_Files();
        InstallDialogScript(&Script);
    }
    void TearDown() override
    {
        for (TCustomForm* f : Made) {
            f->Hide();
            delete f;
        }
        FKalmetoreFirmWare = nullptr;
        FNew_Project = nullptr;
        FOpenConf = nullptr;
        FAbout = nullptr;
        FSoftOptions = nullptr;
        FParGen = nullptr;
        FBootTCP = nullptr;
        FProfinetFileName = nullptr;
        FMeter_Bus = nullptr;
        FNewIDNode = nullptr;
        InstallDialogScript(nullptr);
        Set_Program_Start_Folder(QString());
    }
    template <class T> T* Make()
    {
        T* f = new T(nullptr);
        f->AfterConstruction();
        Made.prepend(f);
        return f;
    }

    QTemporaryDir Tmp;
    TDialogScript Script;
    QList<TCustomForm*> Made;
};

} // namespace

TEST_F(Borders, TheFixedDialogsKeepTheirSizeAndOfferNoMaximiseOrMinimiseBox)
{
    Make<TFKalmetoreFirmWare>();
    Make<TFMeter_Bus>();
    const struct {
        const char* Name;
        TCustomForm* Form;
    } forms[] = {
        {"main", FKalmetoreFirmWare},
        {"new_project", Make<TFNew_Project>()},
        {"about", Make<TFAbout>()},
        {"options", Make<TFSoftOptions>()},
        {"general_parameters", Make<TFParGen>()},
        {"update_wizard", Make<TFBootTCP>()},
        {"profinet_file_name", Make<TFProfinetFileName>()},
        {"new_node_id", Make<TFNewIDNode>()},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.Name);
        f.Form->Show();
        QWidget* w = Shown(f.Form);
        ASSERT_TRUE(w);
        EXPECT_TRUE(Keep(Grab(w), QStringLiteral("forms"), QString::fromLatin1(f.Name)));
        const TWmHints h = Read_Hints(w);
        const QSize size(f.Form->ClientWidth(), f.Form->ClientHeight());
        EXPECT_EQ(h.Min, size);
        EXPECT_EQ(h.Max, size) << "the window manager may make it larger";
        EXPECT_FALSE(h.Maximise);
        EXPECT_FALSE(h.Minimise);
        EXPECT_FALSE(w->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint) << "the system menu's close box stays";
        f.Form->Hide();
    }
}

TEST_F(Borders, TheMainWindowShowsItsLastStepAndItsIconButtonsWhole)
{
    TFKalmetoreFirmWare* main = Make<TFKalmetoreFirmWare>();
    main->Show();
    QWidget* w = Shown(main);
    ASSERT_TRUE(w);
    // A request from the program itself to shrink the window does not take.
    w->resize(400, 300);
    Settle();
    const QImage shown = Grab(w);
    Keep(shown, QStringLiteral("forms"), QStringLiteral("main_after_shrink"));
    EXPECT_EQ(shown.size(), QSize(694, 484));
    EXPECT_EQ(main->ClientWidth(), 694);
    EXPECT_EQ(main->ClientHeight(), 484);
}

TEST_F(Borders, OpenProjectKeepsItsSizingBorder)
{
    TFOpenConf* open = Make<TFOpenConf>();
    open->Show();
    QWidget* w = Shown(open);
    ASSERT_TRUE(w);
    const TWmHints h = Read_Hints(w);
    EXPECT_TRUE(h.Max.isEmpty() || h.Max != h.Min) << "a sizeable window has room to grow";
    EXPECT_TRUE(h.Maximise);
    const int listWidth = open->ListBox1->Width();
    w->resize(open->ClientWidth() + 100, open->ClientHeight() + 50);
    Settle();
    EXPECT_EQ(Grab(w).width(), 377 + 100);
    EXPECT_EQ(open->ClientWidth(), 377 + 100);
    EXPECT_EQ(open->ListBox1->Width(), listWidth + 100) << "the list follows the window's right edge";
    open->Hide();
}

TEST_F(Borders, TheMappingEditorsKeepTheirSizeAndOfferNoMaximiseOrMinimiseBox)
{
    const struct {
        const char* Name;
        TCustomForm* Form;
        QSize Client;
    } forms[] = {
        {"knx_access", Make<TFKNXAccess>(), {1141, 337}},
        {"modbus_set_access", Make<TFSetAccess>(), {956, 337}},
        {"modbus_tcp_master", Make<TFModbus_TCP_Master_Set_Access>(), {1007, 337}},
        {"receive_can", Make<TFReceiveCAN>(), {1010, 337}},
        {"transmit_can", Make<TFTransmitCAN>(), {1100, 337}},
        {"sdo_server", Make<TFSet_SDO_Server_Access>(), {749, 337}},
        {"sdo_client", Make<TFSet_SDO_Client_Access>(), {798, 337}},
        {"pdo", Make<TFSet_PDO_Access>(), {798, 337}},
        {"devicenet", Make<TFDNet>(), {609, 337}},
        {"devicenet_offsets", Make<TFDefOffset>(), {482, 610}},
        {"receive_j1939", Make<TFReceiveJ1939>(), {876, 337}},
        {"transmit_j1939", Make<TFTransmitJ1939>(), {800, 337}},
        {"dmx_default_values", Make<TFDMXDefVal>(), {475, 337}},
        {"can_receive_frames", Make<TFCAN_Rec_Frames>(), {759, 337}},
        {"can_send_frames", Make<TFCAN_Send_Frame>(), {759, 337}},
        {"can_receive_info", Make<TF_Rec_Info>(), {654, 508}},
        {"can_send_info", Make<TF_Sen_Info>(), {654, 508}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.Name);
        f.Form->Show();
        QWidget* w = Shown(f.Form);
        ASSERT_TRUE(w);
        const TWmHints h = Read_Hints(w);
        EXPECT_EQ(QSize(f.Form->ClientWidth(), f.Form->ClientHeight()), f.Client);
        EXPECT_EQ(h.Min, f.Client);
        EXPECT_EQ(h.Max, f.Client) << "the window manager may make it larger";
        EXPECT_FALSE(h.Maximise);
        EXPECT_FALSE(h.Minimise);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint) << "the close box stays";
        f.Form->Hide();
    }
}

TEST_F(Borders, AWindowPlacedOrSizedFromOutsideStaysThere)
{
    // A sizeable window moved and sized in one go, as a maximise does: the
    // program takes the new place and size and keeps the window there.
    TFOpenConf* open = Make<TFOpenConf>();
    open->Show();
    QWidget* w = Shown(open);
    ASSERT_TRUE(w);
    const int listWidth = open->ListBox1->Width();
    const QRect wide(0, 0, 1280, 700);
    ASSERT_NE(Server_Geometry(w), wide);
    Configure_From_Outside(w, wide);
    EXPECT_EQ(Settle_At(w, wide), wide) << "the window went back to where the program had put it";
    EXPECT_EQ(open->ClientOrigin().X, 0);
    EXPECT_EQ(open->ClientOrigin().Y, 0);
    EXPECT_EQ(open->ClientWidth(), 1280);
    EXPECT_EQ(open->ClientHeight(), 700);
    EXPECT_EQ(open->ListBox1->Width(), listWidth + 1280 - 377);
    open->Hide();

    // A fixed editor moved by a person stays where it was put, also when it
    // is shown again.
    TFKNXAccess* knx = Make<TFKNXAccess>();
    knx->Show();
    w = Shown(knx);
    ASSERT_TRUE(w);
    const QRect moved(QPoint(37, 61), QSize(1141, 337));
    ASSERT_NE(Server_Geometry(w), moved);
    Configure_From_Outside(w, QRect(moved.topLeft(), QSize()));
    EXPECT_EQ(Settle_At(w, moved), moved);
    EXPECT_EQ(knx->ClientOrigin().X, 37);
    EXPECT_EQ(knx->ClientOrigin().Y, 61);
    knx->Hide();
    Settle();
    knx->Show();
    w = Shown(knx);
    ASSERT_TRUE(w);
    EXPECT_EQ(Settle_At(w, moved), moved) << "shown again at the program's old place";
    knx->Hide();
}
