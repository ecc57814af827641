#pragma once
// The forms the pop-up tests show on the compositor's output: a plain form
// with a label to find it by in the X server's frame buffer (its client
// area's place on the output is found by a band of its own picture), the
// controls the test puts on it, and the picture the program painted of a
// form.
#include "display/wayland/WaylandKit.h"

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <optional>

namespace WaylandKit {

inline QSize OutputSize() { return QGuiApplication::primaryScreen()->size(); }

// The form's part of its window as the program painted it (a pop-up's
// window may reach below it).
inline QImage Painted(TCustomForm* f)
{
    f->PaintPending();
    const QRect r(0, 0, f->Width(), f->Height());
    QImage* surface = f->SurfaceFor(QRegion(r));
    return surface ? surface->copy(r) : QImage();
}

class TFormOnOutput {
public:
    // A form of w x h titled `caption`, its label at (labelX, 12).
    TFormOnOutput(const QString& caption, int w, int h, int labelX)
    {
        Form = new TForm(nullptr);
        Form->AfterConstruction();
        Form->SetBorderStyle(bsSingle);
        Form->SetBorderIcons(biSystemMenu);
        Form->SetCaption(caption);
        Form->SetBounds(0, 0, w, h);
        Put<TLabel>(labelX, 12, 200, 18)->SetCaption(QStringLiteral("Found by this label"));
    }
    ~TFormOnOutput()
    {
        Form->Hide();
        delete Form;
        Pump(100);
    }
    TFormOnOutput(const TFormOnOutput&) = delete;
    TFormOnOutput& operator=(const TFormOnOutput&) = delete;

    TForm* Form;
    QPoint Client;  // where the form's client area starts on the output

protected:
    // Finds the band of the client area (with the label in it) in the frame
    // buffer and keeps where the client area starts; false while it is not
    // there.
    bool FindClient(const QRect& band)
    {
        Form->PaintPending();
        QImage* s = Form->SurfaceFor(QRegion(band));
        const auto at = s ? FindIn(ScreenPicture(), s->copy(band)) : std::nullopt;
        if (at)
            Client = *at - band.topLeft();
        return at.has_value();
    }
    template <class T> T* Put(int x, int y, int w, int h)
    {
        auto* c = NewObject<T>(Form);
        c->SetParent(Form);
        c->SetBounds(x, y, w, h);
        return c;
    }
};

} // namespace WaylandKit
