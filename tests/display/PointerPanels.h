#pragma once
// A form of three panels whose press handlers note where the program has
// the pointer while the press is handled: the pointer's screen point
// (GetCursorPos) and the control WindowFromPoint names there. The X11 and
// the Wayland display programs press on it through the server or the
// compositor and check that the point lies at the press's own place of the
// panel pressed, and that WindowFromPoint names that panel.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace PointerPanels {

// What a panel's press handler found: the press's own point, the pointer's
// screen point and the control WindowFromPoint names there.
struct TPressSeen {
    TControl* Pressed = nullptr;
    TPoint At;
    TPoint Cursor;
    TControl* Under = nullptr;
};

inline QString Text(TPoint p) { return QStringLiteral("(%1, %2)").arg(p.X).arg(p.Y); }
// A control by its form's caption and its own name ("none" for none).
inline QString NameOf(TControl* c)
{
    if (!c)
        return QStringLiteral("none");
    TCustomForm* f = GetParentForm(c);
    return (f ? f->Caption() + QLatin1Char('/') : QString()) + c->Name();
}

// A form of three panels (a top and a bottom one 50 px high, a middle one
// between), each captioned with the form's caption and its name, asked at
// `at` with a client area of the size given; its presses are noted in Seen.
struct TPanelForm {
    std::unique_ptr<TForm> Form;
    TPanel *Top = nullptr, *Middle = nullptr, *Bottom = nullptr;
    std::optional<TPressSeen> Seen;

    TPanelForm(const QString& caption, TPoint at, int clientWidth, int clientHeight)
        : Form(std::make_unique<TForm>(nullptr))
    {
        Form->AfterConstruction();
        Form->SetCaption(caption);
        Form->SetBounds(at.X, at.Y, 100, 100);
        Form->SetClientWidth(clientWidth);
        Form->SetClientHeight(clientHeight);
        const struct {
            TPanel** Panel;
            const char* Name;
            TAlign Align;
            TColor Color;
        } kPanels[] = {{&Top, "Top", alTop, clAqua},
                       {&Bottom, "Bottom", alBottom, clYellow},
                       {&Middle, "Middle", alClient, clWhite}};
        for (const auto& k : kPanels) {
            auto* p = NewObject<TPanel>(Form.get());
            p->SetName(QString::fromLatin1(k.Name));
            p->SetParent(Form.get());
            p->SetHeight(50);
            p->SetAlign(k.Align);
            p->SetColor(k.Color);
            p->SetCaption(caption + QLatin1Char(' ') + QString::fromLatin1(k.Name));
            p->OnMouseDown = [this, p](TObject*, TMouseButton, TShiftState, int x, int y) {
                const TPoint cursor = GetCursorPos();
                Seen = TPressSeen{p, Point(x, y), cursor, WindowFromPoint(cursor)};
            };
            *k.Panel = p;
        }
    }
    ~TPanelForm()
    {
        if (Form)
            Form->Hide();
    }
    QWidget* Window() const { return Form->HostWidget(); }

    // The presses made on each panel: the top one 6 px from its top, the
    // bottom one 5 px into it, the middle one at its middle's height.
    struct TPress {
        TPanel* Panel;
        TPoint Local;
    };
    std::vector<TPress> Presses() const
    {
        return {{Top, Point(290, 6)}, {Bottom, Point(200, 5)}, {Middle, Point(60, Middle->Height() / 2)}};
    }

    // The offset from the form's client area of the point `local` of `c`.
    QPoint InClient(TControl* c, TPoint local) const
    {
        const TPoint o = Form->ClientOrigin(), s = c->ClientToScreen(local);
        return QPoint(s.X - o.X, s.Y - o.Y);
    }
};

// The press `seen` was on `c`, the pointer's screen point lies at the press's
// own place of it, and WindowFromPoint of that point names it.
inline void ExpectThePointerOnThePanel(const TPanelForm& form, const TPressSeen& seen, TControl* c)
{
    ASSERT_EQ(NameOf(seen.Pressed).toStdString(), NameOf(c).toStdString());
    EXPECT_EQ(Text(seen.Pressed->ScreenToClient(seen.Cursor)).toStdString(), Text(seen.At).toStdString())
        << "the pointer's screen point " << Text(seen.Cursor).toStdString()
        << " lies elsewhere in the panel than the press; the form's client area starts at "
        << Text(form.Form->ClientOrigin()).toStdString();
    EXPECT_EQ(NameOf(seen.Under).toStdString(), NameOf(c).toStdString())
        << "WindowFromPoint of the pointer's screen point " << Text(seen.Cursor).toStdString();
}

}  // namespace PointerPanels
