// Every form of the program in a window smaller than the form: the window's
// outside resize reaches the form through its toolkit window (the host
// follows it), and every control the form shows at its own size can still be
// brought wholly into the client area by the form's scroll bars; Tab keeps
// the focused control in view; the window back at the form's size shows the
// form as it was, without bars, every control at its place.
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
#include "gridpack/stringgrid/ExCGrid.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "image/dialogs/UProfinetFileName.h"
#include "mbus/UInsertKeyWireless.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UModbusStartAdd_SD.h"
#include "mbus/UNewIDNode.h"
#include "mbus/UScanDecode.h"
#include "mbus/UScanModbusStart.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/FocusPart.h"
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Input.h"
#include "platform/controls/ScrollBars.h"
#include "platform/core/Files.h"
#include "project/Models.h"
#include "support/TimerScope.h"
#include "support/ToolkitApp.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << "," << p.Y << ")"; }

namespace {

// The program's forms, made as the program makes them, freed in the
// opposite order with their shared pointers cleared.
struct TProgramForms {
    std::vector<std::pair<std::string, TCustomForm*>> Forms;
    std::vector<std::function<void()>> Clear;

    template <class T> void Make(const char* name, T*& global) {
        global = new T(nullptr);
        global->AfterConstruction();
        Forms.emplace_back(name, global);
        Clear.push_back([&global] { global = nullptr; });
    }
    ~TProgramForms() {
        for (auto it = Forms.rbegin(); it != Forms.rend(); ++it) {
            it->second->Hide();
            delete it->second;
        }
        for (auto& c : Clear) c();
    }
};

void Pump() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// The window of the form takes w x h from outside (a window manager, a
// compositor): its own size bounds are lifted, as a compositor's full
// screen or maximise does not ask for them.
void WindowTo(TCustomForm* f, int w, int h) {
    QWidget* host = f->HostWidget();
    ASSERT_NE(host, nullptr);
    host->setMinimumSize(0, 0);
    host->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    host->resize(w, h);
    Pump();
}

bool BarShown(TCustomForm* f, int which) {
    return f->HasScrollBarsState() && f->ScrollBarsState()->Bar(which).Shown;
}

// Every control the form shows, with the part of it that shows.
std::map<TControl*, TRect> ShownControls(TWinControl* c) {
    std::map<TControl*, TRect> all;
    for (int i = 0; i < c->ControlCount(); ++i) {
        TControl* k = c->Controls(i);
        TRect r;
        if (!k->Showing() && !(k->Visible() && dynamic_cast<TGraphicControl*>(k) && c->Showing())) continue;
        if (k->VisibleRectInForm(r) && r.Width() > 0 && r.Height() > 0) all[k] = r;
        if (auto* w = dynamic_cast<TWinControl*>(k)) all.merge(ShownControls(w));
    }
    return all;
}

std::map<TControl*, TRect> Places(TWinControl* c) {
    std::map<TControl*, TRect> all;
    for (int i = 0; i < c->ControlCount(); ++i) {
        TControl* k = c->Controls(i);
        all[k] = k->BoundsRect();
        if (auto* w = dynamic_cast<TWinControl*>(k)) all.merge(Places(w));
    }
    return all;
}

std::string Name(TControl* c) {
    const QString n = c->Name();
    return (n.isEmpty() ? QString(c->ClassName()) : n).toStdString();
}

std::string Str(const TRect& r) {
    std::ostringstream s;
    s << "(" << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height() << ")";
    return s.str();
}

// As much of the control as the client area can hold shows (of what shows
// of it at the form's own size; a control that follows the form's size may
// be smaller now).
bool InView(TCustomForm* f, TControl* c, const TRect& own) {
    TRect r;
    if (!c->VisibleRectInForm(r)) return c->Width() == 0 || c->Height() == 0;
    const TRect cr = f->ClientRect();
    return r.Width() >= std::min({own.Width(), c->Width(), cr.Width()}) &&
           r.Height() >= std::min({own.Height(), c->Height(), cr.Height()});
}

// The control with the focus shows: whole in a direction the client area
// holds it, else the part of it that has the focus (a grid's current cell, a
// list's current item) as far as the client area holds that.
bool FocusShown(TCustomForm* f, TWinControl* c, const TRect& own) {
    TRect part;
    if (c->Perform(CM_FOCUSPART, 0, LPARAM(&part)) == 0) return InView(f, c, own);
    const TPoint o = c->WindowOriginInForm();
    const TRect in = c->NCInsets(), cr = f->ClientRect();
    auto holds = [](int from, int size, int room) {
        return size <= room ? from >= 0 && from + size <= room : from <= 0 && from + size >= room;
    };
    const bool across = c->Width() <= cr.Width() ? holds(o.X, c->Width(), cr.Width())
                                                 : holds(o.X + in.Left + part.Left, part.Width(), cr.Width());
    const bool down = c->Height() <= cr.Height() ? holds(o.Y, c->Height(), cr.Height())
                                                 : holds(o.Y + in.Top + part.Top, part.Height(), cr.Height());
    return across && down;
}

void ScrollTo(TCustomForm* f, int which, int pos) {
    f->Perform(which == SB_VERT ? WM_VSCROLL : WM_HSCROLL, WPARAM(SB_THUMBPOSITION | (pos << 16)));
    f->Perform(which == SB_VERT ? WM_VSCROLL : WM_HSCROLL, WPARAM(SB_ENDSCROLL));
}

// The checks of one form in a window of w x h.
void CheckAt(const std::string& form, TCustomForm* f, int w, int h, const std::map<TControl*, TRect>& own,
             const std::map<TControl*, TRect>& places, bool walk) {
    SCOPED_TRACE(form + " in a window of " + std::to_string(w) + " x " + std::to_string(h));
    const TSize ownArea(f->WindowAreaRect().Width(), f->WindowAreaRect().Height());
    WindowTo(f, w, h);
    // The form shows within the window: its client area is the window's.
    const TRect wa = f->WindowAreaRect();
    EXPECT_LE(wa.Width(), std::max(w, 1)) << "the form is wider than its window";
    EXPECT_LE(wa.Height(), std::max(h, 1)) << "the form is taller than its window";
    if (walk) {
        // Every control can be brought wholly into view by the bars: the
        // positions that put its edges at the client area's edges.
        std::map<TControl*, TRect> missing;
        for (const auto& [c, r] : own) {
            const TPoint at = c->WindowOriginInForm();
            const int x = GetScrollPos(f, SB_HORZ) + at.X, y = GetScrollPos(f, SB_VERT) + at.Y;
            const TRect cr = f->ClientRect();
            bool shown = false;
            for (int sy : {y, y + c->Height() - cr.Height()}) {
                for (int sx : {x, x + c->Width() - cr.Width()}) {
                    ScrollTo(f, SB_VERT, std::max(0, sy));
                    ScrollTo(f, SB_HORZ, std::max(0, sx));
                    shown = shown || InView(f, c, r);
                }
            }
            if (!shown) missing[c] = r;
        }
        for (const auto& [c, r] : missing)
            ADD_FAILURE() << Name(c) << " " << Str(r) << " is never wholly in the client area "
                          << Str(f->ClientRect()) << " (bars: " << BarShown(f, SB_HORZ) << BarShown(f, SB_VERT)
                          << ")";
        // Tab through the whole tab order: the focused control shows, or the
        // part of it that has the focus.
        QList<TWinControl*> order;
        f->GetTabOrderList(order);
        for (int i = 0; i < order.size() + 1; ++i) {
            Input::KeyStroke(VK_TAB);
            TWinControl* now = FocusedControl();
            if (!now || GetParentForm(now) != f || !own.count(now)) continue;
            TRect shows;
            now->VisibleRectInForm(shows);
            EXPECT_TRUE(FocusShown(f, now, own.at(now)))
                << Name(now) << " " << Str(own.at(now)) << " has the focus but shows " << Str(shows) << " in "
                << Str(f->ClientRect()) << ", scrolled to (" << GetScrollPos(f, SB_HORZ) << ","
                << GetScrollPos(f, SB_VERT) << "), bars " << BarShown(f, SB_HORZ) << BarShown(f, SB_VERT);
        }
    }
    // Back at the form's size: no bars, and everything where it was.
    WindowTo(f, ownArea.cx, ownArea.cy);
    EXPECT_FALSE(BarShown(f, SB_HORZ) || BarShown(f, SB_VERT)) << "bars stay at the form's own size";
    EXPECT_EQ(f->ClientRect().Width(), ownArea.cx);
    EXPECT_EQ(f->ClientRect().Height(), ownArea.cy);
    for (const auto& [c, r] : Places(f)) {
        auto it = places.find(c);
        if (it != places.end() && !(it->second == r))
            ADD_FAILURE() << Name(c) << " is at " << Str(r) << ", was at " << Str(it->second);
    }
}

// Shows the form in a window of its own (headless: the toolkit's offscreen
// windows) and runs the table of window sizes on it.
void CheckShown(const std::string& name, TCustomForm* f);

void CheckForm(const std::string& name, TCustomForm* f) {
    SCOPED_TRACE(name);
    if (f->BorderStyle() != bsNone) {
        f->Show();
        CheckShown(name, f);
        f->Hide();
        return;
    }
    // A frameless form is a window of its own only while modal (the scan
    // window's key entry); shown otherwise it is a pop-up, which never
    // scrolls.
    KalTest::TTimerScope timers;
    timers.After(0, [&] {
        CheckShown(name, f);
        f->SetModalResult(mrCancel);
    });
    f->ShowModal();
}

void CheckShown(const std::string& name, TCustomForm* f) {
    Pump();
    const TRect wa = f->WindowAreaRect();
    const int W = wa.Width(), H = wa.Height();
    // At its own size the form holds every control: no bars.
    EXPECT_FALSE(BarShown(f, SB_HORZ) || BarShown(f, SB_VERT)) << "bars at the form's own size";
    const std::map<TControl*, TRect> own = ShownControls(f);
    const std::map<TControl*, TRect> places = Places(f);
    struct Size {
        int w, h;
        bool walk;
    };
    const Size sizes[] = {
        {W * 6 / 10, H * 6 / 10, true}, {W * 4 / 10, H * 4 / 10, true}, {W * 6 / 10, H, true},
        {W, H * 4 / 10, true},          {1, 1, false},                  {0, 0, false},
    };
    for (const Size& s : sizes) CheckAt(name, f, s.w, s.h, own, places, s.walk);
    // Many rounds of scrolling and sizing leave no drift.
    for (int round = 0; round < 3; ++round) {
        WindowTo(f, W / 2, H / 2);
        ScrollTo(f, SB_VERT, 10000);
        ScrollTo(f, SB_HORZ, 10000);
        WindowTo(f, W * 3 / 4, H * 3 / 4);
        ScrollTo(f, SB_VERT, 7);
    }
    WindowTo(f, W, H);
    for (const auto& [c, r] : Places(f)) {
        auto it = places.find(c);
        if (it != places.end() && !(it->second == r))
            ADD_FAILURE() << Name(c) << " drifted to " << Str(r) << " from " << Str(it->second);
    }
}

class FormScroll : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KalTest::EnsureToolkitApp(); }
    void SetUp() override {
        ASSERT_TRUE(Tmp.isValid());
        SetFormHostsEnabled(true);
        InstallDialogScript(&Script);
        Saved_Model = Model_Code;
        Name_Project.clear();
        Dir_Project.clear();
        Enable_Internet = 0;
        Enable_Update = 0;
    }
    void TearDown() override {
        InstallDialogScript(nullptr);
        SetFocusedWindowQuietly(nullptr);
        SetFormHostsEnabled(false);
        Model_Code = Saved_Model;
        Set_Model_Texts();
    }
    // The forms of the program for the model, made as the program's main
    // block makes them.
    void MakeAll(TProgramForms& p, int model) {
        Model_Code = model;
        Set_Program_Start_Folder(Tmp.path());
        p.Make("main window", FKalmetoreFirmWare);
        p.Make("Boot TCP", FBootTCP);
        p.Make("New project", FNew_Project);
        p.Make("Open project", FOpenConf);
        p.Make("About", FAbout);
        p.Make("Options", FSoftOptions);
        p.Make("General parameters", FParGen);
        p.Make("PROFINET file name", FProfinetFileName);
        p.Make("KNX access", FKNXAccess);
        p.Make("Receive J1939", FReceiveJ1939);
        p.Make("Transmit J1939", FTransmitJ1939);
        p.Make("Set access", FSetAccess);
        p.Make("Modbus TCP master access", FModbus_TCP_Master_Set_Access);
        p.Make("Receive CAN", FReceiveCAN);
        p.Make("Transmit CAN", FTransmitCAN);
        p.Make("DMX defaults", FDMXDefVal);
        p.Make("SDO server", FSet_SDO_Server_Access);
        p.Make("SDO client", FSet_SDO_Client_Access);
        p.Make("PDO access", FSet_PDO_Access);
        p.Make("DeviceNet", FDNet);
        p.Make("DeviceNet offsets", FDefOffset);
        p.Make("CAN receive frames", FCAN_Rec_Frames);
        p.Make("CAN send frame", FCAN_Send_Frame);
        p.Make("CAN receive info", F_Rec_Info);
        p.Make("CAN send info", F_Sen_Info);
        p.Make("M-Bus network", FMeter_Bus);
        p.Make("New node address", FNewIDNode);
        p.Make("Scan & Decode", FScanDecode);
        p.Make("Wireless key", FInsertKeyWireless);
        p.Make("Scan Modbus start", FScanModbusStart);
        p.Make("Modbus start per device", FModbusStartAdd_SD);
        File_M_Bus = PathJoin(Tmp.path(), QStringLiteral("M_Bus.xml"));
        FScanDecode->FileName_MBus = File_M_Bus;
        FScanDecode->Form_Type = Is_MBus_Model();
    }

    QTemporaryDir Tmp;
    TDialogScript Script;
    int Saved_Model = 9;
};

// The forms that depend on the model (the main window's steps, the general
// parameters' groups, the M-Bus dialogs) for every model code; the others
// once, for the M-Bus model that opens them all.
TEST_F(FormScroll, EveryFormOfEveryModelReachesEachControlInASmallerWindow) {
    for (int model : All_Model_Codes()) {
        SCOPED_TRACE("model " + std::to_string(model));
        TProgramForms p;
        MakeAll(p, model);
        for (const auto& [name, f] : p.Forms) {
            const bool perModel = f == FKalmetoreFirmWare || f == FParGen || f == FMeter_Bus || f == FScanDecode;
            if (!perModel && model != 10) continue;
            CheckForm(name, f);
        }
        if (HasFatalFailure()) return;
    }
}

// A click on a cell of the KNX editor's grid, wider than the window, with the
// form scrolled right by a page: the cell's check box ticks and the form
// stays where it was, the clicked cell under the pointer; a second click
// unticks it ("N").
TEST_F(FormScroll, AClickOnACellOfAWideGridLeavesTheFormWhereItIs) {
    TProgramForms p;
    MakeAll(p, 9);
    TFKNXAccess* f = FKNXAccess;
    f->Show();
    Pump();
    WindowTo(f, 600, 400);
    ASSERT_TRUE(BarShown(f, SB_HORZ));
    const TRect cr = f->ClientRect();
    ScrollTo(f, SB_HORZ, cr.Width());
    TExColumnGrid* g = f->sga;
    const int col = 10, row = 1;  // On Change
    const TPoint scrolled = f->ScrollPosition();
    ASSERT_GT(scrolled.X, 0);
    QWidget* host = f->HostWidget();
    ASSERT_NE(g->Cells(col, row), QStringLiteral("Y"));
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click == 0 ? "the first click" : "the second click");
        const TRect cell = g->CellRect(col, row);
        const TPoint o = g->WindowOriginInForm();
        const TRect in = g->NCInsets();
        const TPoint at = Point(o.X + in.Left + (cell.Left + cell.Right) / 2, o.Y + in.Top + (cell.Top + cell.Bottom) / 2);
        ASSERT_TRUE(at.X > 0 && at.X < cr.Width() && at.Y > 0 && at.Y < cr.Height())
            << "the cell is not in view: " << at.X << ", " << at.Y;
        const QPointF local(at.X, at.Y), global(host->mapToGlobal(QPoint(at.X, at.Y)));
        QMouseEvent down(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &up);
        Pump();
        EXPECT_EQ(f->ScrollPosition(), scrolled) << "the form moved from under the click";
        const TPoint now = g->WindowOriginInForm();
        EXPECT_EQ(now.X + in.Left + (g->CellRect(col, row).Left + g->CellRect(col, row).Right) / 2, at.X)
            << "the clicked cell moved";
        EXPECT_EQ(g->Col(), col);
        EXPECT_EQ(g->Row(), row);
        EXPECT_EQ(g->Cells(col, row), click == 0 ? QStringLiteral("Y") : QStringLiteral("N"))
            << "the box did not follow the click";
    }
    f->Hide();
}

} // namespace
