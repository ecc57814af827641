// The display tests' own pointer, under weston and under mutter: once a
// window of the toolkit has shown under the pointer, a move and a click of
// the kit (WaylandKit::MoveMouseTo, ClickAt) reach the program at the place
// the test aimed at. Where the window shows is read back from the X server's
// frame buffer; what the program heard, from its own mouse events.
#include "display/wayland/CompositorSuites.h"

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace WaylandKit;
using namespace CompositorKit;

namespace {

// The mouse events that reach the widgets of one window, at their places in
// the window's client area: the pointer coming in or moving, and presses.
class MouseLog : public QObject {
public:
    explicit MouseLog(QWidget* window) : FWindow(window) { qApp->installEventFilter(this); }
    ~MouseLog() override { qApp->removeEventFilter(this); }
    QList<QPoint> Moves, Presses;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::MouseMove && e->type() != QEvent::Enter && e->type() != QEvent::MouseButtonPress)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        auto* p = dynamic_cast<QSinglePointEvent*>(e);
        if (!w || !p || w->window() != FWindow)
            return false;
        const QPoint at = w->mapTo(FWindow, p->position().toPoint());
        (e->type() == QEvent::MouseButtonPress ? Presses : Moves) << at;
        return false;
    }

private:
    QWidget* FWindow;
};

QString Points(const QList<QPoint>& ps)
{
    QStringList out;
    for (const QPoint& p : ps)
        out << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(" "));
}

bool Near(const QPoint& a, const QPoint& b) { return (a - b).manhattanLength() <= 2; }

// The last pointer events of the program's side of the protocol since
// `from`, for a failure's message.
std::string PointerEvents(qint64 from)
{
    QStringList out;
    for (const QString& l : TraceSince(from))
        if (l.contains(QLatin1String("wl_pointer@")) && !l.contains(QLatin1String(" -> ")))
            out << l.trimmed();
    return (out.isEmpty() ? QStringLiteral("(none)") : out.mid(qMax(0, out.size() - 8)).join(QLatin1String("\n")))
        .toStdString();
}

} // namespace

// The pointer stands in the middle of the output when a window larger than
// half the output shows (wherever the compositor puts it, it shows under the
// pointer); then the kit moves to one place of the window and clicks on
// another.
TEST_F(UnderEveryCompositor, AMoveAndAClickReachThePlaceAimedAtAfterAWindowShowedUnderThePointer)
{
    ASSERT_TRUE(XDo({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400")}));
    Pump(200);
    auto form = std::make_unique<TForm>(nullptr);
    form->AfterConstruction();
    form->SetBorderStyle(bsSingle);
    form->SetCaption(QStringLiteral("Shown under the pointer"));
    form->SetBounds(100, 80, 1000, 640);
    // Controls along the top make the form's first rows findable on the screen.
    const char* captions[] = {"Read", "Write", "Monitor", "Settings"};
    for (int i = 0; i < 4; ++i) {
        auto* b = NewObject<TButton>(form.get());
        b->SetParent(form.get());
        b->SetBounds(12 + 110 * i, 10, 100, 28);
        b->SetCaption(QString::fromLatin1(captions[i]));
    }
    form->Show();
    QWidget* w = form->HostWidget();
    ASSERT_TRUE(w);
    // Where it shows once the compositor has laid it out.
    const std::optional<QPoint> client = SettledPlace([&]() -> std::optional<QPoint> {
        form->PaintPending();
        QImage* surface = form->SurfaceFor(QRegion(0, 0, form->ClientWidth(), 48));
        if (!surface)
            return std::nullopt;
        return FindIn(ScreenPicture(), surface->copy(0, 0, form->ClientWidth(), 48));
    });
    ASSERT_TRUE(client) << "the form does not show";
    const QRect shown(*client, w->size());
    ASSERT_TRUE(shown.contains(QPoint(640, 400))) << "the form shows at (" << client->x() << ", " << client->y()
                                                  << "), not under the pointer";

    MouseLog log(w);
    const QPoint movedTo(700, 500), clickedAt(300, 450);
    qint64 mark = TraceEnd();
    MoveMouseTo(*client + movedTo);
    PumpUntil([&] { return !log.Moves.isEmpty() && Near(log.Moves.last(), movedTo); }, 3000);
    ASSERT_FALSE(log.Moves.isEmpty()) << "the pointer neither came in nor moved (aimed at (700, 500) of its client area); "
                                      << "its pointer events:\n" << PointerEvents(mark);
    EXPECT_PRED2(Near, log.Moves.last(), movedTo) << "the program heard the pointer at " << Points(log.Moves).toStdString();

    log.Moves.clear();
    mark = TraceEnd();
    ClickAt(*client + clickedAt);
    PumpUntil([&] { return !log.Presses.isEmpty(); }, 3000);
    ASSERT_EQ(log.Presses.size(), 1) << "presses heard at " << Points(log.Presses).toStdString()
                                     << ", aimed at (300, 450); moves heard: " << Points(log.Moves).toStdString()
                                     << "; its pointer events:\n" << PointerEvents(mark);
    EXPECT_PRED2(Near, log.Presses.first(), clickedAt) << "the press was heard at " << Points(log.Presses).toStdString();
    form->Hide();
    Pump(100);
}
