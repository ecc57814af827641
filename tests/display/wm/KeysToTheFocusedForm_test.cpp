// What is typed goes to the form whose window has the keyboard, under each
// window manager (none, openbox, i3, icewm): two modeless forms side by side,
// each with an edit and a combo box of 30 items; the keyboard given to the
// first (a click into it, or with no manager the focus set on it), then to
// the second by the manager (a request to it, a click on its title bar, a
// click on its edit while the first form's list is open) or, with no
// manager, by setting the focus on it. Keys typed through the X server
// (XTest) are read back from both forms' controls.
#include "display/DisplayKit.h"
#include "display/ScreenReadBack.h"
#include "display/wm/Managers.h"
#include "display/wm/XWindows.h"

#include "platform/controls/FormHost.h"
#include "platform/controls/StdCtrls.h"
#include "support/ToolkitApp.h"
#include "support/TypingForm.h"

#include <QGuiApplication>
#include <cstdio>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace Managers;
using DisplayKit::PumpFor;
using DisplayKit::PumpUntil;

namespace {

// A typing form's window on the server.
WId WindowOf(const TTypingForm& t) { return t.Form->HostWidget()->winId(); }

TTypingForm ShowTypingForm(const QString& caption, int left)
{
    TTypingForm t = MakeTypingForm(caption, Rect(left, 80, left + 340, 300));
    t.Form->Show();
    return t;
}

QPoint Centre(TControl* c) { return OnScreen(c, Point(c->Width() / 2, c->Height() / 2)); }

// Whether the server's keyboard focus is in the form's window (itself, or
// the frame the manager put it in), and the toolkit has heard of it.
bool HasKeyboard(const TTypingForm& t)
{
    const unsigned long focus = XWindows::FocusHolder();
    const bool server = focus && (focus == WindowOf(t) || XWindows::TopOf(focus) == XWindows::TopOf(WindowOf(t)));
    QWindow* win = t.Form->HostWidget()->windowHandle();
    return server && QGuiApplication::focusWindow() == win;
}

// How the keyboard goes to the second form.
enum class TGive { Request, TitleBar, ClickOnEdit };

// The program's active form by its caption.
QString ActiveCaption()
{
    TCustomForm* f = Screen()->ActiveForm();
    return f ? f->Caption() : QStringLiteral("(none)");
}

class KeysUnderEachManager : public TUnderEachManager {
protected:
    bool NoManager() const { return GetParam().Program == nullptr; }

    // The keyboard to the form by the server: the manager gives it on a
    // click into the form; with no manager the focus is set on its window.
    void GiveByClick(const TTypingForm& t, TControl* clicked)
    {
        ClickAt(Centre(clicked));
        if (NoManager()) {
            PumpFor(100);
            Xdotool({QStringLiteral("windowfocus"), QString::number(WindowOf(t))});
        }
    }
};

}  // namespace

TEST_P(KeysUnderEachManager, WhatIsTypedGoesToTheFormWhoseWindowHasTheKeyboard)
{
    TTypingForm a = ShowTypingForm(QStringLiteral("Keys: first form"), 40);
    TTypingForm b = ShowTypingForm(QStringLiteral("Keys: second form"), 460);
    ASSERT_TRUE(ScreenReadBack::Shown(a.Form.get()) && ScreenReadBack::Shown(b.Form.get()));
    PumpFor(400);
    struct Case {
        const char* Name;
        TGive Give;
        bool ListOpen;  // the first form's list is open when the keyboard goes
        const char* Typed;
    };
    const Case cases[] = {
        {"asked of the manager", TGive::Request, false, "z"},
        {"asked of the manager, the first form's list open", TGive::Request, true, "q"},
        {"a click on the second form's edit, the first form's list open", TGive::ClickOnEdit, true, "q"},
        {"a click on the second form's title bar", TGive::TitleBar, false, "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Give == TGive::TitleBar && (NoManager() || TitleHeight(WindowOf(b)) <= 0)) {
            // For a person reading the run.
            if (!NoManager())
                std::printf("    %s: no title bar named in _NET_FRAME_EXTENTS, no click on it\n", GetParam().Name);
            continue;
        }
        for (TTypingForm* t : {&a, &b}) {
            t->Edit->SetText(QString());
            t->Combo->SetItemIndex(0);
        }
        // The first form's edit has the keys.
        GiveByClick(a, a.Edit);
        ASSERT_TRUE(PumpUntil([&] { return HasKeyboard(a); })) << "the first form did not get the keyboard";
        Xdotool({QStringLiteral("type"), QStringLiteral("a")});
        PumpUntil([&] { return !a.Edit->Text().isEmpty(); }, 1500);
        ASSERT_EQ(a.Edit->Text().toStdString(), "a") << "the first form's edit, clicked";
        if (c.ListOpen) {
            ClickAt(OnScreen(a.Combo, Point(a.Combo->Width() - 6, a.Combo->Height() / 2)));
            ASSERT_TRUE(PumpUntil([&] {
                return a.Combo->DroppedDown() && Viewable(a.Combo->ListWindow()->HostWidget()->winId());
            })) << "the list did not open";
            PumpFor(200);
        }
        const WId list = c.ListOpen ? a.Combo->ListWindow()->HostWidget()->winId() : 0;

        switch (c.Give) {
        case TGive::Request:
            Xdotool({NoManager() ? QStringLiteral("windowfocus") : QStringLiteral("windowactivate"),
                     QString::number(WindowOf(b))});
            break;
        case TGive::TitleBar: {
            const QRect place = PlaceOf(WindowOf(b));
            ClickAt(QPoint(place.x() + 40, place.y() - TitleHeight(WindowOf(b)) / 2));
            break;
        }
        case TGive::ClickOnEdit: GiveByClick(b, b.Edit); break;
        }
        ASSERT_TRUE(PumpUntil([&] { return HasKeyboard(b); })) << "the second form did not get the keyboard";
        PumpFor(150);
        Xdotool({QStringLiteral("type"), QLatin1String(c.Typed)});
        PumpUntil([&] { return !b.Edit->Text().isEmpty() || a.Edit->Text() != QStringLiteral("a") ||
                               a.Combo->ItemIndex() != 0; }, 1500);
        PumpFor(150);

        EXPECT_EQ(b.Edit->Text().toStdString(), c.Typed) << "the second form's edit";
        EXPECT_EQ(a.Edit->Text().toStdString(), "a") << "the first form's edit";
        EXPECT_EQ(a.Combo->Text().toStdString(), "Alpha") << "the first form's combo box";
        EXPECT_EQ(b.Combo->Text().toStdString(), "Alpha") << "the second form's combo box";
        EXPECT_EQ(ActiveCaption().toStdString(), b.Form->Caption().toStdString()) << "the program's active form";
        if (c.ListOpen) {
            EXPECT_FALSE(a.Combo->DroppedDown()) << "the first form's list still counts as open";
            EXPECT_FALSE(Viewable(list)) << "the first form's list is still on the screen";
        }
        if (a.Combo->DroppedDown())
            a.Combo->SetDroppedDown(false);
    }
    b.Form->Hide();
    a.Form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Managers, KeysUnderEachManager, ::testing::ValuesIn(ManagersToRun()),
                         ManagerCaseName);
