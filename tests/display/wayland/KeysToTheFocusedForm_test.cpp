// What is typed goes to the form whose window has the keyboard, under weston
// (scripts/run-on-weston): two modeless forms, each with an edit and a combo
// box of 30 items; the first form's window has the keyboard and its edit the
// keys, then a click on the second form gives the compositor's keyboard to
// the second (on its title bar, or on it while the first form's list is
// open). Keys typed on the X server weston shows on are read back from both
// forms' controls. Where each window is comes from weston's scene graph, so
// the clicks land on what shows of each. Then the second form as the first
// one's child window, which weston gives the keyboard when the first is
// clicked: a click on its edit with the first form's list open.
#include "display/wayland/WaylandKit.h"

#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"
#include "support/TypingForm.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace WaylandKit;

namespace {

// A typing form's window.
QWindow* WindowOf(const TTypingForm& t)
{
    return t.Form->HostWidget() ? t.Form->HostWidget()->windowHandle() : nullptr;
}

TTypingForm MakeTitledTypingForm(const QString& caption)
{
    TTypingForm t = MakeTypingForm(caption, Rect(200, 150, 520, 350));
    t.Form->SetBorderStyle(bsSingle);
    t.Form->SetBounds(200, 150, 320, 200);
    return t;
}

// The views of this program stacked over the top-level titled `title`.
QList<QRect> ViewsAbove(const QString& title)
{
    QList<QRect> above;
    for (const TView& v : SceneGraph()) {
        if (v.Pid != QCoreApplication::applicationPid())
            continue;
        if (v.Role == QLatin1String("xdg_toplevel") && v.Title == title)
            return above;
        above << v.Place;
    }
    return above;
}

// The first of `points` that no view over the window covers.
std::optional<QPoint> Uncovered(const QList<QPoint>& points, const QList<QRect>& above)
{
    for (const QPoint& p : points) {
        bool covered = false;
        for (const QRect& r : above)
            covered = covered || r.contains(p);
        if (!covered)
            return p;
    }
    return std::nullopt;
}

// Points of the window's title bar (the caption the toolkit draws), left of
// its boxes.
QList<QPoint> TitleBar(const TView& v)
{
    QList<QPoint> points;
    for (int x = v.Place.left() + 20; x < v.Place.right() - 90; x += 20)
        points << QPoint(x, v.Place.top() + 12);
    return points;
}

// Points of the form's client area right of its controls, then its edit.
QList<QPoint> ClientPoints(const TView& v, const TTypingForm& t)
{
    const QPoint o = ContentOrigin(v, t.Form->HostWidget());
    QList<QPoint> points{o + QPoint(t.Edit->Left() + t.Edit->Width() / 2, t.Edit->Top() + t.Edit->Height() / 2)};
    for (int y = 20; y < t.Form->ClientHeight() - 10; y += 30)
        for (int x = 200; x < t.Form->ClientWidth() - 10; x += 30)
            points << o + QPoint(x, y);
    return points;
}

// The program's active form by its caption.
QString ActiveCaption()
{
    TCustomForm* f = Screen()->ActiveForm();
    return f ? f->Caption() : QStringLiteral("(none)");
}

// The application's main form set for the time of a test, then put back.
class TMainFormFor {
public:
    explicit TMainFormFor(TCustomForm* form) : Saved(Application()->MainForm()) { Application()->SetMainForm(form); }
    ~TMainFormFor() { Application()->SetMainForm(Saved); }
    TMainFormFor(const TMainFormFor&) = delete;
    TMainFormFor& operator=(const TMainFormFor&) = delete;

private:
    TCustomForm* Saved;
};

// Both forms shown, the first first, each once the compositor has its
// top-level.
void ShowBoth(TTypingForm& a, const QString& firstTitle, TTypingForm& b, const QString& secondTitle)
{
    a.Form->Show();
    ASSERT_TRUE(TopLevel(firstTitle));
    b.Form->Show();
    ASSERT_TRUE(TopLevel(secondTitle));
}

// Clicks what shows of the form titled `title` (its client area beside the
// controls, else its title bar) until the compositor gives `target` the
// keyboard, three clicks at most: a first click may reach no window while
// the fade of weston's start still covers its output.
void ClickUntilFocused(const QString& title, const TTypingForm& t, QWindow* target)
{
    const auto view = TopLevel(title);
    ASSERT_TRUE(view);
    QList<QPoint> points = ClientPoints(*view, t).mid(1);
    points << TitleBar(*view);
    const auto at = Uncovered(points, ViewsAbove(title));
    ASSERT_TRUE(at) << "nothing of the first form shows";
    for (int i = 0; i < 3 && QGuiApplication::focusWindow() != target; ++i) {
        ClickAt(*at);
        PumpUntil([&] { return QGuiApplication::focusWindow() == target; }, 1000);
    }
}

class KeysOnWayland : public TWaylandClientTest {
protected:
    void TearDown() override { SetFocusedWindowQuietly(nullptr); }
};

}  // namespace

TEST_F(KeysOnWayland, WhatIsTypedGoesToTheFormWhoseWindowHasTheKeyboard)
{
    const QString firstTitle = QStringLiteral("Keys: first form"), secondTitle = QStringLiteral("Keys: second form");
    TTypingForm a = MakeTitledTypingForm(firstTitle);
    TTypingForm b = MakeTitledTypingForm(secondTitle);
    // Neither window stands over the other (weston gives a click on a window
    // that has a child window to the child): the second is the main form,
    // which belongs to no form, and the first shows while nothing else does.
    const TMainFormFor main(b.Form.get());
    ASSERT_NO_FATAL_FAILURE(ShowBoth(a, firstTitle, b, secondTitle));
    Pump(300);
    struct Case {
        const char* Name;
        bool ListOpen;  // the first form's list is open when the second is clicked
        const char* Typed;
    };
    const Case cases[] = {
        {"a click on the second form's title bar (or beside its controls)", false, "z"},
        {"a click on the second form, the first form's list open", true, "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (TTypingForm* t : {&a, &b}) {
            t->Edit->SetText(QString());
            t->Combo->SetItemIndex(0);
        }
        // The first form's window gets the keyboard by a click on what shows
        // of it, and its edit the keys.
        ASSERT_NO_FATAL_FAILURE(ClickUntilFocused(firstTitle, a, WindowOf(a)));
        ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == WindowOf(a); }))
            << "the compositor did not give the first form the keyboard";
        a.Form->SetFocus();
        a.Edit->SetFocus();
        ASSERT_TRUE(TypeText(QStringLiteral("a")));
        PumpUntil([&] { return !a.Edit->Text().isEmpty(); }, 2000);
        ASSERT_EQ(a.Edit->Text().toStdString(), "a") << "the first form's edit";
        std::optional<TView> list;
        if (c.ListOpen) {
            a.Combo->SetFocus();
            a.Combo->SetDroppedDown(true);
            list = PopupOf(a.Combo->ListWindow()->HostWidget());
            ASSERT_TRUE(list) << "the list does not show";
        }

        const auto second = TopLevel(secondTitle);
        ASSERT_TRUE(second);
        QList<QRect> above = ViewsAbove(secondTitle);
        if (list)
            above << list->Place;
        // The title bar, else (the first form over it) the client area beside
        // the controls, where a click focuses none of them.
        const QList<QPoint> onSecond =
            c.ListOpen ? ClientPoints(*second, b) : TitleBar(*second) + ClientPoints(*second, b).mid(1);
        const auto atSecond = Uncovered(onSecond, above);
        ASSERT_TRUE(atSecond) << "nothing of the second form shows";
        ClickAt(*atSecond);
        ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == WindowOf(b); }))
            << "the compositor did not give the second form the keyboard";
        Pump(150);
        ASSERT_TRUE(TypeText(QLatin1String(c.Typed)));
        PumpUntil([&] { return !b.Edit->Text().isEmpty() || a.Edit->Text() != QStringLiteral("a") ||
                               a.Combo->ItemIndex() != 0; }, 2000);
        Pump(150);

        EXPECT_EQ(b.Edit->Text().toStdString(), c.Typed) << "the second form's edit";
        EXPECT_EQ(a.Edit->Text().toStdString(), "a") << "the first form's edit";
        EXPECT_EQ(a.Combo->Text().toStdString(), "Alpha") << "the first form's combo box";
        EXPECT_EQ(ActiveCaption().toStdString(), b.Form->Caption().toStdString()) << "the program's active form";
        if (c.ListOpen) {
            EXPECT_FALSE(a.Combo->DroppedDown()) << "the first form's list still counts as open";
            if (a.Combo->DroppedDown())
                a.Combo->SetDroppedDown(false);
        }
    }
    b.Form->Hide();
    a.Form->Hide();
}

// The second form belongs to the first (its window is the first's child
// window): weston gives a click on the first form's window to the second's,
// so the second's window has the keyboard while the program's active form is
// the first, its list open. A click on the second form's edit changes no
// keyboard: the press must close the list and go on to the edit, and the key
// typed next, through the second form's window, is the edit's.
TEST_F(KeysOnWayland, APressThatClosesTheOwnersListGoesOnToTheChildFormThatHasTheKeyboard)
{
    const QString firstTitle = QStringLiteral("Keys: owner form"), secondTitle = QStringLiteral("Keys: child form");
    TTypingForm a = MakeTitledTypingForm(firstTitle);
    TTypingForm b = MakeTitledTypingForm(secondTitle);
    const TMainFormFor main(a.Form.get());
    ASSERT_NO_FATAL_FAILURE(ShowBoth(a, firstTitle, b, secondTitle));
    ASSERT_EQ(b.Form->HostWidget()->windowHandle()->transientParent(), WindowOf(a)) << "the second form's owner";
    Pump(300);
    b.Edit->SetText(QString());

    // A click on what shows of the first form: weston gives the keyboard to
    // its child window, the second form's.
    ASSERT_NO_FATAL_FAILURE(ClickUntilFocused(firstTitle, a, WindowOf(b)));
    ASSERT_EQ(QGuiApplication::focusWindow(), WindowOf(b)) << "weston did not give the child window the keyboard";
    // The first form's list opened (as its button's press opens it).
    a.Form->SetFocus();
    a.Combo->SetFocus();
    a.Combo->SetDroppedDown(true);
    const auto list = PopupOf(a.Combo->ListWindow()->HostWidget());
    ASSERT_TRUE(list) << "the list does not show";
    Pump(200);

    const auto second = TopLevel(secondTitle);
    ASSERT_TRUE(second);
    QList<QRect> above = ViewsAbove(secondTitle);
    above << list->Place;
    const auto atSecond = Uncovered(ClientPoints(*second, b), above);
    ASSERT_TRUE(atSecond) << "nothing of the second form shows";
    ClickAt(*atSecond);
    Pump(300);
    EXPECT_FALSE(a.Combo->DroppedDown()) << "the click did not close the list";
    ASSERT_TRUE(TypeText(QStringLiteral("q")));
    PumpUntil([&] { return !b.Edit->Text().isEmpty() || a.Combo->ItemIndex() != 0; }, 2000);
    Pump(150);

    EXPECT_EQ(b.Edit->Text().toStdString(), "q") << "the second form's edit";
    EXPECT_EQ(a.Combo->Text().toStdString(), "Alpha") << "the first form's combo box";
    EXPECT_EQ(ActiveCaption().toStdString(), secondTitle.toStdString()) << "the program's active form";
    EXPECT_EQ(QGuiApplication::focusWindow(), WindowOf(b)) << "the window with the keyboard";
    if (a.Combo->DroppedDown())
        a.Combo->SetDroppedDown(false);
    b.Form->Hide();
    a.Form->Hide();
}

// The second form belongs to the first, and weston leaves the keyboard with
// it (the child window) whatever is clicked on the first. A click on the
// first form's edit makes the first form the one the keys go to: what is
// typed next comes through the child's window and lands in the first form's
// edit. A click on the child's edit then gives the keys back to the child.
TEST_F(KeysOnWayland, APressOnTheOwnerTakesTheKeysWhileTheCompositorLeavesTheKeyboardWithTheChild)
{
    const QString firstTitle = QStringLiteral("Keys: owner"), secondTitle = QStringLiteral("Keys: child");
    TTypingForm a = MakeTitledTypingForm(firstTitle);
    TTypingForm b = MakeTitledTypingForm(secondTitle);
    // Side by side as far as weston lets them be: the owner's edit shows.
    b.Form->SetBounds(560, 150, 320, 200);
    const TMainFormFor main(a.Form.get());
    ASSERT_NO_FATAL_FAILURE(ShowBoth(a, firstTitle, b, secondTitle));
    ASSERT_EQ(b.Form->HostWidget()->windowHandle()->transientParent(), WindowOf(a)) << "the second form's owner";
    Pump(300);
    a.Edit->SetText(QString());
    b.Edit->SetText(QString());

    // The child's edit clicked: the child has the keyboard and the keys.
    const auto second = TopLevel(secondTitle);
    ASSERT_TRUE(second);
    const auto onChild = Uncovered(ClientPoints(*second, b).mid(0, 1), ViewsAbove(secondTitle));
    ASSERT_TRUE(onChild) << "the child's edit does not show";
    for (int i = 0; i < 3 && QGuiApplication::focusWindow() != WindowOf(b); ++i) {
        ClickAt(*onChild);
        PumpUntil([&] { return QGuiApplication::focusWindow() == WindowOf(b); }, 1000);
    }
    ASSERT_EQ(QGuiApplication::focusWindow(), WindowOf(b)) << "weston did not give the child window the keyboard";
    ASSERT_TRUE(XDo({QStringLiteral("type"), QStringLiteral("c")}));
    PumpUntil([&] { return !b.Edit->Text().isEmpty(); }, 2000);
    ASSERT_EQ(b.Edit->Text().toStdString(), "c") << "the child's edit, clicked";

    // The owner's edit clicked: weston keeps the keyboard on the child.
    const auto first = TopLevel(firstTitle);
    ASSERT_TRUE(first);
    const QPoint o = ContentOrigin(*first, a.Form->HostWidget());
    QList<QPoint> onEdit;
    for (int x = 10; x < a.Edit->Width() - 5; x += 20)
        onEdit << o + QPoint(a.Edit->Left() + x, a.Edit->Top() + a.Edit->Height() / 2);
    const auto atOwner = Uncovered(onEdit, ViewsAbove(firstTitle));
    ASSERT_TRUE(atOwner) << "the owner's edit does not show";
    ClickAt(*atOwner);
    Pump(300);
    EXPECT_EQ(QGuiApplication::focusWindow(), WindowOf(b)) << "weston gave the owner the keyboard (no case to show)";
    // `text` typed; then the owner's edit holds `owner` and the child's `child`.
    const auto typed = [&](const char* text, const char* owner, const char* child, const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(XDo({QStringLiteral("type"), QString::fromLatin1(text)}));
        const qsizetype total = qstrlen(owner) + qstrlen(child);
        PumpUntil([&] { return a.Edit->Text().size() + b.Edit->Text().size() >= total; }, 2000);
        Pump(150);
        EXPECT_EQ(a.Edit->Text().toStdString(), owner) << "the owner's edit";
        EXPECT_EQ(b.Edit->Text().toStdString(), child) << "the child's edit";
    };
    typed("xy", "xy", "c", "the owner's edit clicked");
    EXPECT_EQ(ActiveCaption().toStdString(), firstTitle.toStdString()) << "the program's active form";

    // The child's title bar clicked (the toolkit draws it, and tells nothing
    // of the press; weston shows the child active, and the keyboard never
    // left it): the keys are the child's.
    const auto titled = TopLevel(secondTitle);
    ASSERT_TRUE(titled);
    const QPoint content = ContentOrigin(*titled, b.Form->HostWidget());
    ASSERT_GT(content.y() - titled->Place.top(), 8) << "the child's window has no title bar on its surface";
    QList<QPoint> onTitle;
    for (int x = 30; x < b.Form->HostWidget()->width() / 2; x += 20)
        onTitle << QPoint(content.x() + x, (titled->Place.top() + content.y()) / 2);
    const auto atTitle = Uncovered(onTitle, ViewsAbove(secondTitle));
    ASSERT_TRUE(atTitle) << "the child's title bar does not show";
    ClickAt(*atTitle);
    Pump(300);
    typed("t", "xy", "ct", "the child's title bar clicked");
    EXPECT_EQ(ActiveCaption().toStdString(), secondTitle.toStdString()) << "the program's active form";

    // The owner's edit clicked again, then the child's edit: the keys are
    // the child's.
    ClickAt(*atOwner);
    Pump(300);
    ClickAt(*onChild);
    Pump(300);
    typed("z", "xy", "ctz", "the child's edit clicked again");
    b.Form->Hide();
    a.Form->Hide();
}

// A press on the title bar of a form whose drop-down list is open closes the
// list, as a press in its client area beside the list does: the toolkit
// draws that title bar and tells nothing of the press.
TEST_F(KeysOnWayland, APressOnTheTitleBarClosesTheFormsOpenList)
{
    const QString title = QStringLiteral("Keys: list open");
    TTypingForm a = MakeTitledTypingForm(title);
    const TMainFormFor main(a.Form.get());
    a.Form->Show();
    ASSERT_NO_FATAL_FAILURE(ClickUntilFocused(title, a, WindowOf(a)));
    ASSERT_EQ(QGuiApplication::focusWindow(), WindowOf(a)) << "weston did not give the form the keyboard";
    a.Combo->SetFocus();
    a.Combo->SetDroppedDown(true);
    const auto list = PopupOf(a.Combo->ListWindow()->HostWidget());
    ASSERT_TRUE(list) << "the list does not show";
    const auto view = TopLevel(title);
    ASSERT_TRUE(view);
    QList<QRect> above = ViewsAbove(title);
    above << list->Place;
    const auto onTitle = Uncovered(TitleBar(*view), above);
    ASSERT_TRUE(onTitle) << "the form's title bar does not show";
    ClickAt(*onTitle);
    PumpUntil([&] { return !a.Combo->DroppedDown(); }, 2000);
    EXPECT_FALSE(a.Combo->DroppedDown()) << "the list is still open after a press on the form's title bar";
    EXPECT_EQ(a.Combo->Text().toStdString(), "Alpha") << "the combo box's choice";
    if (a.Combo->DroppedDown())
        a.Combo->SetDroppedDown(false);
    a.Form->Hide();
}
