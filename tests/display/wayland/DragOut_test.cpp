// A grid's cells dragged out of the program's window by the pointer through
// the compositor (xdotool on the X server it shows on) and let go outside
// the program: the release goes to the compositor's drag, not to the
// program's window, and once the drag has ended the program counts no
// button down.
#include "display/wayland/CompositorSuites.h"

#include "gridpack/gridexchange/ExGridDragDrop.h"
#include "gridpack/stringgrid/ExGrid.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"

#include <QGuiApplication>
#include <QScreen>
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

} // namespace
