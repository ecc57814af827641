// A grid's cells dragged out of the program's window by the pointer through
// the compositor (xdotool on the X server it shows on) and let go outside
// the program: the release goes to the compositor's drag, not to the
// program's window, and once the drag has ended the program counts no
// button down.
#include "display/wayland/CompositorSuites.h"

#include "gridpack/gridexchange/ExGridDragDrop.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"
#include "platform/controls/KeyboardRouting.h"
#include "display/LoopKit.h"
#include "support/TimerScope.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

// The form's first rows as the program painted them, for finding the form
// on the screen.
std::optional<QPoint> ClientOnScreen(TForm* f)
{
    f->PaintPending();
    QImage* surface = f->SurfaceFor(QRegion(0, 0, f->ClientWidth(), 48));
    return surface ? FindIn(ScreenPicture(), surface->copy(0, 0, f->ClientWidth(), 48)) : std::nullopt;
}

// What the program and the compositor traded of the pointer's buttons and
// focus and of the drag since `mark`.
QString DragProtocol(qint64 mark)
{
    static const QRegularExpression drag(
        QStringLiteral(R"(start_drag|wl_data_source@\d+\.|wl_pointer@\d+\.(enter|leave|button))"));
    QStringList lines;
    for (const QString& l : TraceSince(mark))
        if (drag.match(l).hasMatch())
            lines << l.trimmed();
    return QStringLiteral("the protocol: ") + (lines.isEmpty() ? QStringLiteral("(none)") : lines.join(QStringLiteral(" | ")));
}

// Pressed on a selected cell, the pointer goes right out of the window in
// steps, rests over the output's free part and lets go there: the drag ends
// with no button counted down, whether the release went nowhere the program
// hears of.
TEST_F(UnderMutter, AGridsCellsLetGoOutsideTheProgramLeaveNoButtonDown)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->AfterConstruction();
    form->SetBorderStyle(bsSingle);
    form->SetCaption(QStringLiteral("Cells dragged out"));
    form->SetBounds(20, 20, 420, 220);
    auto* g = NewObject<TExStringGrid>(form.get());
    g->SetParent(form.get());
    g->SetBounds(0, 0, 420, 220);
    g->SetColCount(5);
    g->SetRowCount(4);
    g->SetOptions(g->Options() & ~goEditing);
    g->DragDropSettings()->OleDropSource = true;
    g->DragDropSettings()->SetOleDropRTF(false);
    g->SetCells(1, 1, QStringLiteral("alpha"));
    g->SetCells(2, 1, QStringLiteral("beta"));
    g->SetCells(3, 1, QStringLiteral("gamma"));
    g->SetSelection(TGridRect{1, 1, 3, 1});
    form->Show();
    std::optional<QPoint> client;
    ASSERT_TRUE(PumpUntil([&] { return (client = ClientOnScreen(form.get())).has_value(); }, 8000))
        << "the form does not show";
    const TRect cr = g->TBaseGrid::CellRect(2, 1);
    const QPoint from = *client + QPoint(g->Left() + cr.Left + 12, g->Top() + (cr.Top + cr.Bottom) / 2);
    const QSize out = QGuiApplication::primaryScreen()->size();
    const QPoint to(std::min(out.width() - 40, client->x() + form->ClientWidth() + 200), from.y() + 40);
    ASSERT_GT(to.x(), client->x() + form->ClientWidth() + 40) << "no room on the output right of the form";
    ASSERT_TRUE(MoveMouseTo(from));
    QStringList drag{QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                     QStringLiteral("sleep"), QStringLiteral("0.3")};
    for (int i = 1; i <= 16; ++i) {
        const QPoint p = from + (to - from) * i / 16;
        drag << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
             << QStringLiteral("sleep") << QStringLiteral("0.08");
    }
    drag << QStringLiteral("sleep") << QStringLiteral("0.6") << QStringLiteral("mouseup") << QStringLiteral("1");
    bool started = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { started = started || DragRunning(); });
    watch.start(5);
    const qint64 mark = TraceEnd();
    ASSERT_TRUE(XDo(drag));
    watch.stop();
    ASSERT_TRUE(PumpUntil([] { return !DragRunning(); }, 10000)) << "the drag did not end";
    Pump(800);
    EXPECT_TRUE(started) << "the press and the moves started no drag";
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the left button is still counted down after the drag ended; "
                                          << DragProtocol(mark).toStdString();
    form->Hide();
}

// The top-level windows (xdg_toplevel) the program made since `mark`, by
// their titles ("(no title)" for one it named none).
QStringList ToplevelsMadeSince(qint64 mark)
{
    static const QRegularExpression made(QStringLiteral(R"(-> xdg_surface@\d+\.get_toplevel\(new id xdg_toplevel@(\d+)\))"));
    static const QRegularExpression titled(QStringLiteral(R"re(-> xdg_toplevel@(\d+)\.set_title\("(.*)"\))re"));
    QList<int> ids;
    QHash<int, QString> titles;
    for (const QString& l : TraceSince(mark)) {
        if (const auto m = made.match(l); m.hasMatch())
            ids << m.captured(1).toInt();
        else if (const auto t = titled.match(l); t.hasMatch())
            titles[t.captured(1).toInt()] = t.captured(2);
    }
    QStringList out;
    for (int id : ids)
        out << titles.value(id, QStringLiteral("(no title)"));
    return out;
}

// A toolkit window as the compositor is told of it: its form's class, its
// type and whether it has a frame.
QString Described(QWindow* win)
{
    TCustomForm* f = FormOfWindow(win);
    const Qt::WindowType type = win->type();
    return QStringLiteral("%1 (%2%3)")
        .arg(f ? f->ClassName() : QStringLiteral("a toolkit window"),
             type == Qt::ToolTip ? QStringLiteral("tool tip")
             : type == Qt::Popup ? QStringLiteral("pop-up")
                                 : QStringLiteral("window type 0x%1").arg(int(type), 0, 16),
             win->flags() & Qt::FramelessWindowHint ? QString() : QStringLiteral(", framed"));
}

// A grid's cells dragged onto a second grid of the same form whose drop asks
// first (a message box): through the drag and while the question shows, the
// cells' picture is a frameless tool tip or pop-up of the program, and no
// top-level window the compositor manages; the only top-level made since the
// press is the box.
TEST_F(UnderMutter, AGridsCellPictureIsNoManagedWindowWhileItsDropAsks)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->AfterConstruction();
    form->SetBorderStyle(bsSingle);
    form->SetCaption(QStringLiteral("Cells dragged and asked"));
    form->SetBounds(20, 20, 420, 330);
    auto grid = [&](int top) {
        auto* g = NewObject<TExStringGrid>(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, top, 420, 150);
        g->SetColCount(5);
        g->SetRowCount(4);
        g->SetOptions(g->Options() & ~goEditing);
        g->DragDropSettings()->SetOleDropRTF(false);
        return g;
    };
    TExStringGrid* g = grid(0);
    TExStringGrid* h = grid(170);
    g->DragDropSettings()->OleDropSource = true;
    g->SetCells(1, 1, QStringLiteral("alpha"));
    g->SetCells(2, 1, QStringLiteral("beta"));
    g->SetCells(3, 1, QStringLiteral("gamma"));
    g->SetSelection(TGridRect{1, 1, 3, 1});
    h->Navigation()->AllowClipboardAlways = true;
    h->DragDropSettings()->SetOleDropTarget(true);
    QStringList toplevels;
    QString boxTitle;
    qint64 mark = 0;
    int asked = 0;
    KalTest::TTimerScope timers;
    h->OnOleDrop = [&](TObject*, int, int, const QString&, bool& allow) {
        ++asked;
        timers.After(0, [&] {
            if (!DisplayKit::PumpUntil([] { return DisplayKit::ShownMessageBox() != nullptr; }, 5000))
                return;
            QMessageBox* box = DisplayKit::ShownMessageBox();
            Pump(500);
            boxTitle = box->windowTitle();
            toplevels = ToplevelsMadeSince(mark);
            box->reject();
        });
        allow = MessageDlg(QStringLiteral("Copy the dragged cells here?"), mtConfirmation,
                           MsgDlgButtons({mbYes, mbNo})) == mrYes;
    };
    form->Show();
    std::optional<QPoint> client;
    ASSERT_TRUE(PumpUntil([&] { return (client = ClientOnScreen(form.get())).has_value(); }, 8000))
        << "the form does not show";
    auto cell = [&](TExStringGrid* on, int col, int row) {
        const TRect r = on->TBaseGrid::CellRect(col, row);
        return *client + QPoint(on->Left() + r.Left + 12, on->Top() + (r.Top + r.Bottom) / 2);
    };
    const QPoint from = cell(g, 2, 1), to = cell(h, 1, 2);
    const QList<QPoint> path{to};
    ASSERT_TRUE(MoveMouseTo(from));
    QStringList drag{QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                     QStringLiteral("sleep"), QStringLiteral("0.3")};
    QPoint at = from;
    for (const QPoint& next : path) {
        for (int i = 1; i <= 12; ++i) {
            const QPoint p = at + (next - at) * i / 12;
            drag << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
                 << QStringLiteral("sleep") << QStringLiteral("0.08");
        }
        at = next;
        drag << QStringLiteral("sleep") << QStringLiteral("0.4");
    }
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    // Every window of the program that shows through the drag and the
    // question, but the form and the box.
    QStringList pictures;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWindow* win : QGuiApplication::topLevelWindows()) {
            if (!win->isVisible() || win == form->HostWidget()->windowHandle() ||
                (DisplayKit::ShownMessageBox() && win == DisplayKit::ShownMessageBox()->windowHandle()))
                continue;
            const QString d = Described(win);
            if (!pictures.contains(d))
                pictures << d;
        }
    });
    look.start(10);
    mark = TraceEnd();
    ASSERT_TRUE(XDo(drag));
    ASSERT_TRUE(PumpUntil([] { return !DragRunning(); }, 15000)) << "the drag did not end";
    look.stop();
    Pump(500);
    ASSERT_EQ(asked, 1) << "the drop did not reach the other grid";
    ASSERT_FALSE(boxTitle.isEmpty()) << "the drop's question did not show";
    EXPECT_EQ(toplevels.join(QStringLiteral(", ")).toStdString(), boxTitle.toStdString())
        << "top-level windows made since the press; the program's other windows shown meanwhile: "
        << pictures.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(pictures.isEmpty()) << "no picture showed";
    for (const QString& p : pictures)
        EXPECT_TRUE((p.contains(QStringLiteral("(tool tip")) || p.contains(QStringLiteral("(pop-up"))) &&
                    !p.contains(QStringLiteral("framed")))
            << "a window that showed during the drag and its question: " << p.toStdString();
    form->Hide();
    Pump(300);
}

} // namespace
