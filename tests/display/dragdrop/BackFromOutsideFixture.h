#pragma once
// A move dragged out of the program's window, over another program's, and
// back onto the program, dropped on a control whose drop handler asks the
// person first (a message box, or a modal form of the program) and is
// answered Yes (Return or a click): the drop finishes as the move it was,
// the node once at its new place, the grid's source cells cleared and its
// OnOleDragStop told of the move. The drag has ended when the handler asks:
// its question must not cancel it. The test set runs them with no window
// manager; they hold under openbox too. What the tree's and the grid's
// cases share.
#include "UnderABoxFixture.h"

#include "platform/controls/StdCtrls.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPushButton>
#include <memory>

namespace BackFromOutside {

using namespace UnderABox;

enum class TAsk { Box, ModalForm };

inline const struct {
    const char* Name;
    TAsk How;
} kAsks[] = {{"a message box", TAsk::Box}, {"a modal form", TAsk::ModalForm}};

class BackFromOutsideTest : public DragUnderABoxTest {
protected:
    void TearDown() override
    {
        FAnswer.stop();
        DragUnderABoxTest::TearDown();
    }

    // Asks the person, as a drop handler does before it moves data: a
    // Yes/No/Cancel box or a modal form whose default button answers Yes.
    // While it shows, `Key` is typed through the server once it has the
    // keyboard (Return answers Yes, Escape Cancel), or with `Key` "click"
    // the mouse clicks its Yes button.
    bool Ask(TAsk how)
    {
        FTyped = false;
        FAnswer.setInterval(20);
        QObject::disconnect(&FAnswer, nullptr, nullptr, nullptr);
        QElapsedTimer shown;
        shown.start();
        QObject::connect(&FAnswer, &QTimer::timeout, [this, &shown] {
            QWidget* w = ShownMessageBox();
            if (!w && FQuestion)
                w = FQuestion->HostWidget();
            if (FTyped || !w || !w->isVisible())
                return;
            // Typed once the window has the keyboard (or after a while
            // without: the test then tells what Return reached).
            if (QGuiApplication::focusWindow() != w->windowHandle() && shown.elapsed() < KalTest::UnderLoad(5000))
                return;
            FTyped = true;
            if (Key != QLatin1String("click")) {
                QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), Key});
                return;
            }
            // A click on the Yes button.
            QPoint yesAt;
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->defaultButton())
                yesAt = box->defaultButton()->mapToGlobal(box->defaultButton()->rect().center());
            else if (FYes)
                yesAt = [](TPoint p) { return QPoint(p.X, p.Y); }(FYes->ClientToScreen(Point(45, 14)));
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(yesAt.x()),
                                     QString::number(yesAt.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                                     QStringLiteral("click"), QStringLiteral("1")});
        });
        FAnswer.start();
        bool yes = false;
        if (how == TAsk::Box) {
            yes = MessageDlg(QStringLiteral("Move the dragged data here?"), mtConfirmation,
                             MsgDlgButtons({mbYes, mbNo, mbCancel})) == mrYes;
        } else {
            auto* f = NewObject<TForm>(nullptr);
            f->SetBounds(700, 500, 300, 160);
            f->SetCaption(QStringLiteral("Move here?"));
            auto* b = NewObject<TButton>(f);
            b->SetParent(f);
            b->SetBounds(100, 60, 90, 28);
            b->SetCaption(QStringLiteral("Yes"));
            b->SetDefault(true);
            b->SetModalResult(mrYes);
            FYes = b;
            FQuestion = f;
            yes = f->ShowModal() == mrYes;
            FQuestion = nullptr;
            FYes = nullptr;
            delete f;
        }
        FAnswer.stop();
        Answers << yes;
        return yes;
    }

    // The drag from `from` out over the other program's window and back to
    // `to`, `Key` answering the question its drop asks.
    void OutAndBack(QPoint from, QPoint to, bool yes = true)
    {
        StartReceiver(QStringLiteral("accept"));
        DragWithMouse(from, to, false, {DropPoint});
        PumpUntil([] { return !DragRunning(); }, 5000);
        Pump(300);
        EXPECT_TRUE(Received(500).isEmpty()) << "the other program got the drop";
        EXPECT_EQ(Answers, QList<bool>{yes}) << "the drop did not ask, or " << Key.toStdString()
                                             << " did not answer the question";
        EXPECT_TRUE(FTyped) << "the question did not show";
        EXPECT_FALSE(DragRunning());
        EXPECT_EQ(GetCaptureControl(), nullptr);
        StopReceiver();
    }

    QList<bool> Answers;  // the person's, one a question
    QString Key = QStringLiteral("Return");

private:
    QTimer FAnswer;
    bool FTyped = false;
    TForm* FQuestion = nullptr;
    TButton* FYes = nullptr;
};

}  // namespace BackFromOutside
