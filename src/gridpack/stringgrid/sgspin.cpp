// The spin edit and its button pair. The text is the value: each value read
// converts the text and falls back when it does not convert, each write
// limits and formats.
#include "gridpack/stringgrid/sgspin.h"

#include "platform/controls/StdMessages.h"
#include "platform/core/FloatConv.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/IntConv.h"
#include "platform/graphics/Resources.h"

#include <cmath>
#include <cstdlib>

namespace {
// Edits an integer, float, date or time as text and steps it from buttons, keys or the mouse
// wheel. A button click or timed repeat passes from the button to its pair, then to the edit, and
// ends in Step; keys and wheel reach Step through WndProc. Step reads the text as the current
// type, changes it and writes it back through that type's setter. Typed characters are filtered in
// IsValidChar, but limits on typed text wait until CMExit. The caret is part of the state: it
// decides which part of a date or time is stepped.
const TColor kNone = TColor(0x1FFFFFFF);
QChar DecSep() { return ActiveFormatSettings().DecimalSeparator; }
QChar ThouSep() { return ActiveFormatSettings().ThousandSeparator; }
QChar TimeSep() { return ActiveFormatSettings().TimeSeparator; }
QChar DateSep() { return ActiveFormatSettings().DateSeparator; }
} // namespace

// Returns the index just past the separator, or 0 when none is found, so a result can serve as the
// next start. In "12/31/2024", starting from 0 gives 3, from 3 gives 6, and from 6 gives 0.
int SpinNextSeparator(const QString& S, QChar Sep, int Pos)
{
    int i = S.indexOf(Sep, Pos < 0 ? 0 : Pos);
    return i < 0 ? 0 : i + 1;
}

TDateTime SpinAddMonths(TDateTime D, int Months)
{
    int y, m, d;
    DecodeDate(D, y, m, d);
    // Counts months from year 0 so that a carry over the year needs no special case. January 2024
    // plus 1 is 24289, which splits back into year 2024 and month 2.
    int total = y * 12 + (m - 1) + Months;
    y = total / 12;
    m = total % 12 + 1;
    // A result outside the years 1 to 9999 leaves the date unchanged.
    if (y < 1 || y > 9999)
        return D;
    // A day the new month lacks becomes its last one: 31 January 2024 plus one month gives 29
    // February.
    d = std::min(d, DaysInAMonth(y, m));
    double frac = D - std::floor(D);
    return EncodeDate(y, m, d) + (D < 0 ? -frac : frac);
}

// Goes through the month arithmetic, so 29 February 2024 plus one year becomes 28 February 2025.
TDateTime SpinAddYears(TDateTime D, int Years) { return SpinAddMonths(D, Years * 12); }

// ---------------------------------------------------------------------------
// TExTimerSpeedButton
// ---------------------------------------------------------------------------

TExTimerSpeedButton::TExTimerSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

TExTimerSpeedButton::~TExTimerSpeedButton() = default;

// CreateButton makes the pair the owner, which is how a button finds it. With another owner this
// is null, so callers must check.
TSgSpinButton* TExTimerSpeedButton::Pair() const { return dynamic_cast<TSgSpinButton*>(Owner()); }

void TExTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    // Tells the pair about the press before any repeat starts, so the focus has moved by the time
    // values change.
    if (Button == mbLeft) {
        if (TSgSpinButton* p = Pair())
            p->BtnMouseDown(this);
    }
    if (TimeBtnState & tbAllowTimer) {
        // The timer is made at the first press and kept for later ones; the button owns it.
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->OnTimer = [this](TObject* s) { TimerExpired(s); };
        }
        // A hold waits 400 ms before its first repeat. It must be set at each press, since
        // TimerExpired left the interval at 100.
        FRepeatTimer->SetInterval(400);
        FRepeatTimer->SetEnabled(true);
    }
    if (Parent())
        Parent()->Invalidate();
}

void TExTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TSpeedButton::MouseUp(Button, Shift, X, Y);
    // Null as long as no press has started a timer.
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
    if (Parent())
        Parent()->Invalidate();
}

void TExTimerSpeedButton::TimerExpired(TObject*)
{
    // From the first tick on, repeats come every 100 ms.
    FRepeatTimer->SetInterval(100);
    // When the button is no longer down or has lost the mouse capture, ticks click nothing, but
    // the timer runs on until MouseUp.
    if (FState == bsDown && GetCaptureControl() == this) {
        try {
            Click();
        } catch (...) {
            // A click handler that throws would otherwise be called again at the next tick, so the
            // timer stops before the exception goes on.
            FRepeatTimer->SetEnabled(false);
            throw;
        }
    }
}

void TExTimerSpeedButton::CMMouseEnter(TMessage& M)
{
    TSpeedButton::CMMouseEnter(M);
    FHasMouse = true;
    Invalidate();
}

void TExTimerSpeedButton::CMMouseLeave(TMessage& M)
{
    TSpeedButton::CMMouseLeave(M);
    FHasMouse = false;
    Invalidate();
}

void TExTimerSpeedButton::Paint()
{
    TSgSpinButton* p = Pair();
    // No theme for "spin" in this build: the own-colour or classic branch.
    if (p && p->ButtonColor != kNone) {
        TCanvas* c = Canvas();
        // Pressed comes before hover, and hover before normal. A pressed or hover colour that is
        // not set falls back to ButtonColor below.
        TColor col = FState == bsDown ? p->ButtonColorDown : (FHasMouse ? p->ButtonColorHot : p->ButtonColor);
        if (col == kNone)
            col = p->ButtonColor;
        TRect r = ClientRect();
        c->Brush().SetColor(col);
        c->Pen().SetColor(col);
        c->Rectangle(r);
        int L = r.Left, T = r.Top;
        std::vector<TPoint> pts;
        // Each arrow is a three-point triangle at fixed offsets from the corner; it does not grow
        // with the button.
        switch (ButtonDirection) {
        case bdLeft: pts = {Point(L + 5, T + 5), Point(L + 3, T + 7), Point(L + 5, T + 9)}; break;
        case bdRight: pts = {Point(L + 3, T + 5), Point(L + 5, T + 7), Point(L + 3, T + 9)}; break;
        case bdUp: pts = {Point(L + 4, T + 4), Point(L + 8, T + 4), Point(L + 6, T + 2)}; break;
        case bdDown: pts = {Point(L + 4, T + 2), Point(L + 8, T + 2), Point(L + 6, T + 4)}; break;
        }
        c->Brush().SetColor(clBlack);
        c->Pen().SetColor(clBlack);
        c->Polygon(pts);
        // The library's painting is skipped, so in this branch the glyph is not drawn.
        return;
    }
    TSpeedButton::Paint();
}

// ---------------------------------------------------------------------------
// TSgSpinButton
// ---------------------------------------------------------------------------

TSgSpinButton::TSgSpinButton(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle &= ~(csAcceptsControls | csSetCaption);
    ControlStyle |= csOpaque;
    FUpButton = CreateButton();
    FUpButton->ButtonDirection = bdUp;
    // Null selects the built-in arrow from the resources.
    SetUpGlyph(nullptr);
    FDownButton = CreateButton();
    FDownButton->ButtonDirection = bdDown;
    SetDownGlyph(nullptr);
    // KeyDown and the focus handlers use this pointer without a check, so it must be set from the
    // start.
    FFocusedButton = FUpButton;
    // Comes after both buttons are made, because AdjustSize lays them out from here.
    SetBounds(0, 0, 15, 25);
}

TExTimerSpeedButton* TSgSpinButton::CreateButton()
{
    auto* b = new TExTimerSpeedButton(this);
    // Repeats from the timer arrive here as well, since TimerExpired calls Click.
    b->OnClick = [this](TObject* s) { BtnClick(s); };
    b->TimeBtnState = tbAllowTimer;
    b->SetParent(this);
    return b;
}

void TSgSpinButton::BtnClick(TObject* Sender)
{
    // The pair's own events pass the pair as sender, not the button that was clicked.
    if (Sender == FUpButton) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (Sender == FDownButton) {
        if (OnDownClick)
            OnDownClick(this);
    }
}

void TSgSpinButton::BtnMouseDown(TExTimerSpeedButton* Btn)
{
    if (TabStop() && CanFocus())
        SetFocusBtn(Btn);
    // A focus control that can take the focus is preferred over the pair. The spin edit registers
    // itself as one, so pressing an arrow puts the focus in the text.
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}

void TSgSpinButton::SetFocusBtn(TExTimerSpeedButton* Btn)
{
    if (TabStop() && CanFocus() && Btn != FFocusedButton) {
        // The old button must lose its focus mark before the pointer changes. The new one gets the
        // mark only while the pair is focused; otherwise WMSetFocus adds it later.
        FFocusedButton->TimeBtnState &= ~tbFocusRect;
        FFocusedButton = Btn;
        if (Focused()) {
            FFocusedButton->TimeBtnState |= tbFocusRect;
            Invalidate();
        }
    }
}

void TSgSpinButton::KeyDown(unsigned& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_UP:
        // Moves the inner focus first, so a following Space repeats the same direction.
        SetFocusBtn(FUpButton);
        FUpButton->Click();
        break;
    case VK_DOWN:
        SetFocusBtn(FDownButton);
        FDownButton->Click();
        break;
    case VK_SPACE: FFocusedButton->Click(); break;
    default: TWinControl::KeyDown(Key, Shift); break;
    }
}

// Without this answer a dialog would use the arrow keys to move between controls, and KeyDown
// would not see them.
void TSgSpinButton::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TSgSpinButton::WMSetFocus(TMessage& M)
{
    TWinControl::WMSetFocus(M);
    FFocusedButton->TimeBtnState |= tbFocusRect;
    FFocusedButton->Invalidate();
}

void TSgSpinButton::WMKillFocus(TMessage& M)
{
    TWinControl::WMKillFocus(M);
    FFocusedButton->TimeBtnState &= ~tbFocusRect;
    FFocusedButton->Invalidate();
}

void TSgSpinButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // The pair does not own this control, so the pointer must be dropped when the control goes
    // away.
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TSgSpinButton::AdjustSize(int& W, int& H)
{
    if (!FUpButton || !FDownButton)
        return;
    if (FDirection == spVertical) {
        if (W < 15)
            W = 15;
        // The buttons share one pixel row so that their edges do not double. Height 25 gives Up
        // rows 0 to 11 and Down rows 11 to 24.
        int uh = H / 2;
        FUpButton->SetBounds(0, 0, W, uh);
        FDownButton->SetBounds(0, uh - 1, W, H - uh + 1);
    } else {
        if (W < 20)
            W = 20;
        // Sideways, Down is on the left and Up on the right, matching the arrows set in
        // SetDirection.
        FDownButton->SetBounds(0, 0, W / 2, H);
        FUpButton->SetBounds(W / 2 + 1, 0, W / 2, H);
    }
}

void TSgSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    int W = AWidth, H = AHeight;
    // May raise the width to the minimum, so it runs before the base class gets the size.
    AdjustSize(W, H);
    TWinControl::SetBounds(ALeft, ATop, W, H);
}

void TSgSpinButton::SetDirection(TSpinDirection v)
{
    if (v == FDirection)
        return;
    // Must be set before the SetBounds below, because AdjustSize chooses the layout and minimum
    // width from it.
    FDirection = v;
    RecreateWnd();
    if (v == spHorizontal) {
        FUpButton->ButtonDirection = bdRight;
        FDownButton->ButtonDirection = bdLeft;
        SetBounds(Left(), Top(), 20, Height());
    } else {
        FUpButton->ButtonDirection = bdUp;
        FDownButton->ButtonDirection = bdDown;
        SetBounds(Left(), Top(), 15, Height());
    }
}

void TSgSpinButton::SetIsWinXP(bool v)
{
    FIsWinXP = v;
    FUpButton->IsWinXP = v;
    FDownButton->IsWinXP = v;
}

static void SetSpinGlyph(TSpeedButton* b, const TBitmap* v, const char* res)
{
    if (v) {
        b->SetGlyph(v);
    } else {
        TBitmap bmp;
        LoadResourceBitmap(&bmp, QString::fromLatin1(res));
        b->SetGlyph(&bmp);
        // The built-in picture holds a single state. A bitmap from the caller leaves the glyph
        // count as it is.
        b->SetNumGlyphs(1);
    }
    b->Invalidate();
}

void TSgSpinButton::SetUpGlyph(const TBitmap* v) { SetSpinGlyph(FUpButton, v, "SgSpinUp"); }
void TSgSpinButton::SetDownGlyph(const TBitmap* v) { SetSpinGlyph(FDownButton, v, "SgSpinDown"); }

// ---------------------------------------------------------------------------
// TSgSpinEdit
// ---------------------------------------------------------------------------

TSgSpinEdit::TSgSpinEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner)
{
    FButton = new TSgSpinButton(this);
    FButton->SetBounds(0, 0, 15, 17);
    FButton->SetVisible(true);
    FButton->SetParent(this);
    // Makes BtnMouseDown send the focus to this edit instead of the button pair.
    FButton->SetFocusControl(this);
    FButton->OnUpClick = [this](TObject* s) { UpButtonClick(s); };
    FButton->OnDownClick = [this](TObject* s) { DownButtonClick(s); };
    // DateValue treats this starting "0" as no date yet and answers with the current moment.
    SetText(QStringLiteral("0"));
    ControlStyle &= ~csSetCaption;
    RecreateWnd();
}

TSgSpinEdit::~TSgSpinEdit() = default;

void TSgSpinEdit::CreateParams(TCreateParams& Params)
{
    TCustomMaskEdit::CreateParams(Params);
    // Windows honours a formatting rectangle only in a multi-line edit, and SetEditRect needs one.
    // Clipping the children keeps the edit from painting over its buttons.
    Params.Style |= WS_CLIPCHILDREN | ES_MULTILINE;
    if (FEditAlign == eaRight)
        Params.Style |= ES_RIGHT;
    else if (FEditAlign == eaCenter)
        Params.Style |= ES_CENTER;
}

void TSgSpinEdit::CreateWnd()
{
    TCustomMaskEdit::CreateWnd();
    // The formatting rectangle belongs to the window handle, so each newly created window needs it
    // again.
    SetEditRect();
}

void TSgSpinEdit::SetEditRect()
{
    if (!FButton)
        return;
    int m = BorderStyle() == bsSingle ? 0 : 3;
    TRect cr = ClientRect();
    // Keeps the text clear of the buttons. Client width 100 and buttons 15 wide give a right edge
    // of 83 with bsSingle, or 80 with the margin of 3.
    SetFormattingRect(Rect(m, m, cr.Width() - FButton->Width() - m - 2, cr.Height() + 1));
}

int TSgSpinEdit::MinHeight()
{
    Canvas()->Font().Assign(*Font());
    int h = Canvas()->TextHeight(QStringLiteral("0"));
    TFont sys;
    Canvas()->Font().Assign(sys);
    int sh = Canvas()->TextHeight(QStringLiteral("0"));
    Canvas()->Font().Assign(*Font());
    // The text height, a quarter of the smaller of the two heights, and 2. Heights 16 and 13 give
    // 16 + 3 + 2 = 21, before the borders of bsSingle are added.
    int r = h + std::min(h, sh) / 4 + 2;
    if (BorderStyle() == bsSingle)
        r += 4 * GetSystemMetrics(SM_CYBORDER);
    return r;
}

void TSgSpinEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    int h = AHeight;
    if (FButton) {
        int mh = MinHeight();
        if (h < mh)
            h = mh;
    }
    // The base goes first, since the button's place is taken from the resulting Width and Height.
    // The text rectangle comes last because it depends on the button's width.
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, h);
    if (!FButton)
        return;
    // The new control look with Ctl3D is this layer's only look.
    int k = BorderStyle() == bsSingle ? 5 : 1;
    FButton->SetBounds(Width() - FButton->Width() - k, 0, FButton->Width(), Height() - k);
    SetEditRect();
}

// -- values ---------------------------------------------------------------

int TSgSpinEdit::Value() const
{
    QString t = Text().trimmed();
    if (t.isEmpty())
        return 0;
    int v;
    // Text that is no integer reads as MinValue, while empty text reads as 0. A number outside the
    // limits is returned as typed; limits apply on writing.
    if (!TryStrToInt(t, v))
        return MinValue;
    return v;
}

void TSgSpinEdit::SetValue(int v)
{
    // Equal limits mean no limits. Ordering them first lets them be given either way round, as
    // std::clamp needs the lower one first.
    if (MinValue != MaxValue)
        v = std::clamp(v, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    SetText(QString::number(v));
    if (!EditorEnabled)
        SelectAll();
}

double TSgSpinEdit::FloatValue() const
{
    double v;
    if (!TryStrToFloat(Text(), v))
        return MinFloatValue;  // the float minimum, not the integer one
    return v;
}

void TSgSpinEdit::SetFloatValue(double v)
{
    if (MinFloatValue != MaxFloatValue)
        v = std::clamp(v, std::min(MinFloatValue, MaxFloatValue), std::max(MinFloatValue, MaxFloatValue));
    // With precision 2 the value 2.5 is written with two decimals, as 2.50; with precision 0 it
    // stays 2.5.
    if (FPrecision > 0)
        SetText(FloatToStrF(v, ffFixed, 15, FPrecision));
    else
        SetText(FloatToStrF(v, ffGeneral, 15, 4));
}

TDateTime TSgSpinEdit::DateValue() const
{
    QString t = Text();
    // A new edit switched to sptDate therefore starts from the current date rather than from
    // MinDateValue.
    if (t == QLatin1String("0") || t.isEmpty())
        return Now();
    TDateTime d;
    if (!TryStrToDate(t, d))
        return MinDateValue;
    return d;
}

static TDateTime LimitDate(TDateTime v, TDateTime lo, TDateTime hi)
{
    if (lo != hi)
        v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    return v;
}

void TSgSpinEdit::SetDateValue(TDateTime v)
{
    // Holds the value before limiting; Loaded writes its text from this field.
    FDateValue = v;
    if (!FLoading)
        v = LimitDate(v, MinDateValue, MaxDateValue);
    // Writing the text may move the caret, and Step picks the day, month or year by it. Putting it
    // back keeps repeated steps on the same part.
    int ss = SelStart();
    SetText(DateToStr(v));
    SetSelStart(ss);
    SetSelLength(0);
}

TDateTime TSgSpinEdit::TimeValue() const
{
    TDateTime t;
    // Text that is no time counts as midnight.
    if (!TryStrToTime(Text(), t))
        return 0;
    return t;
}

void TSgSpinEdit::SetTimeValue(TDateTime v)
{
    FTimeValue = v;
    if (!FLoading)
        v = LimitDate(v, MinDateValue, MaxDateValue);
    // The caret is kept for the same reason as in SetDateValue: it selects hours, minutes or
    // seconds.
    int ss = SelStart();
    SetText(ShowSeconds ? FormatDateTime(ActiveFormatSettings().LongTimeFormat, v) : FormatDateTime(QStringLiteral("h:nn"), v));
    SetSelStart(ss);
    SetSelLength(0);
}

void TSgSpinEdit::SetSpinType(TSgSpinType v)
{
    FSpinType = v;
    // Reads the present text as the new type and writes it back in that type's form. Text that
    // does not convert takes the type's fallback: "abc" becomes MinValue for sptNormal.
    switch (v) {
    case sptNormal: SetValue(Value()); break;
    case sptFloat: SetFloatValue(FloatValue()); break;
    case sptDate: SetDateValue(DateValue()); break;
    case sptTime: SetTimeValue(TimeValue()); break;
    }
}

void TSgSpinEdit::SetPrecision(int v)
{
    FPrecision = v;
    if (FSpinType == sptFloat)
        SetFloatValue(FloatValue());
}

void TSgSpinEdit::SetDirection(TSpinDirection v)
{
    FDirection = v;
    FButton->SetDirection(v);
    // The width ends as it was, but the calls run the layout again, now with the pair's new width
    // of 20 or 15.
    SetBounds(Left(), Top(), Width() + 1, Height());
    SetBounds(Left(), Top(), Width() - 1, Height());
}

void TSgSpinEdit::SetEditAlign(TEditAlign v)
{
    if (v == FEditAlign)
        return;
    FEditAlign = v;
    // The alignment is a window style set in CreateParams, so a new window is needed.
    RecreateWnd();
}

void TSgSpinEdit::SetSpinFlat(bool v)
{
    FSpinFlat = v;
    FButton->UpButton()->SetFlat(v);
    FButton->DownButton()->SetFlat(v);
}

void TSgSpinEdit::SetSpinTransparent(bool v)
{
    FSpinTransparent = v;
    FButton->UpButton()->SetTransparent(v);
    FButton->DownButton()->SetTransparent(v);
    SetBounds(Left(), Top(), Width(), Height());
}

void TSgSpinEdit::SetIsWinXP(bool v)
{
    FIsWinXP = v;
    FButton->SetIsWinXP(v);
}

void TSgSpinEdit::Loaded()
{
    TCustomMaskEdit::Loaded();
    FLoading = true;
    // The stored date or time has to become text first, because SetSpinType below reads its value
    // from the text.
    if (FSpinType == sptDate)
        SetText(DateToStr(FDateValue));
    else if (FSpinType == sptTime)
        SetText(ShowSeconds ? FormatDateTime(ActiveFormatSettings().LongTimeFormat, FTimeValue)
                            : FormatDateTime(QStringLiteral("h:nn"), FTimeValue));
    FLoading = false;
    // Runs with FLoading off, so the loaded value is now limited and formatted.
    SetSpinType(FSpinType);
}

// -- stepping -------------------------------------------------------------

void TSgSpinEdit::UpButtonClick(TObject*) { UpClick(false); }
void TSgSpinEdit::DownButtonClick(TObject*) { DownClick(false); }
void TSgSpinEdit::UpClick(bool Page) { Step(true, Page); }
// Page matters to sptFloat alone, where it picks the larger increment; the other types step the
// same either way.
void TSgSpinEdit::DownClick(bool Page) { Step(false, Page); }

void TSgSpinEdit::Step(bool Up, bool Page)
{
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    const int sign = Up ? 1 : -1;
    switch (FSpinType) {
    // The setter limits the result: with limits 1 to 10 and an increment of 3, stepping up from 8
    // gives 10.
    case sptNormal: SetValue(Value() + sign * Increment); break;
    case sptFloat: SetFloatValue(FloatValue() + sign * (Page ? IncrementFloatPage : IncrementFloat)); break;
    case sptDate: {
        QString fmt = ActiveFormatSettings().ShortDateFormat.toUpper();
        int pm = fmt.indexOf(QLatin1Char('M')), pd = fmt.indexOf(QLatin1Char('D'));
        // Tells whether the month stands before the day in the short format: true for M/d/yyyy,
        // false for dd.MM.yyyy.
        FUsDates = pm >= 0 && (pd < 0 || pm < pd);
        const QString t = Text();
        const int caret = SelStart();
        const int s1 = SpinNextSeparator(t, DateSep(), 0);
        const int s2 = s1 > 0 ? SpinNextSeparator(t, DateSep(), s1) : 0;
        TDateTime d = DateValue();
        // In "12/31/2024" the separators give 3 and 6, so a caret at 0 to 2 is part 0, at 3 to 5
        // part 1, and from 6 on the year. Text without separators also steps the year.
        int part = 2;
        if (s1 > 0 && caret < s1)
            part = 0;
        else if (s2 > 0 && caret < s2)
            part = 1;
        // part 0 and 1 are month and day, in the format's order; 2 the year.
        bool month = part < 2 && ((part == 0) == FUsDates);
        if (part == 2)
            d = SpinAddYears(d, sign);
        else if (month)
            d = SpinAddMonths(d, sign);
        else
            d = d + sign;
        SetDateValue(d);
        break;
    }
    case sptTime: {
        const QString t = Text();
        const int caret = SelStart();
        const int s1 = SpinNextSeparator(t, TimeSep(), 0);
        const int s2 = s1 > 0 ? SpinNextSeparator(t, TimeSep(), s1) : 0;
        TDateTime inc;
        // In "10:30:15" a caret before 3 steps hours and, with ShowSeconds, one from 6 on steps
        // seconds; minutes are the default. Increments are fractions of a day, hence 24, 1440 and
        // 86400.
        if (s1 > 0 && caret < s1)
            inc = IncrementHours / 24.0;
        else if (ShowSeconds && s2 > 0 && caret >= s2)
            inc = IncrementSeconds / 86400.0;
        else
            inc = IncrementMinutes / 1440.0;
        TDateTime v = TimeValue();
        if (Up) {
            v = v + inc;
            // Drops whole days so the time wraps at midnight: 23:30 plus an hour is about 1.021,
            // which leaves 0.021, or 00:30.
            v = v - std::floor(v);
        } else {
            // Adding a day first keeps the result from going negative: 00:30 less an hour becomes
            // about 0.979, or 23:30.
            v = v + 1.0 - inc;
            if (v >= 1.0)
                v = v - 1.0;
        }
        SetTimeValue(v);
        break;
    }
    }
}

// -- keys -----------------------------------------------------------------

void TSgSpinEdit::WndProc(TMessage& M)
{
    if (M.Msg == WM_MOUSEWHEEL) {
        // With the focus the wheel steps the value as the Up and Down keys
        // do, a step a whole notch (a part of a notch waits for the rest);
        // without it, or read-only, the spin edit takes none of the wheel,
        // which goes on to its parent (a scroll box, a scrolled form). Its
        // one line is never scrolled.
        if (!Focused() || ReadOnly()) {
            TCustomControl::WMMouseWheel(M);
            return;
        }
        // The high word is signed. Without the cast a turn towards the user, such as 0xFF88 for
        // -120, would read as a large positive number.
        const int delta = static_cast<std::int16_t>((M.WParam >> 16) & 0xFFFF);
        bool handled = false;
        if (OnMouseWheel)
            OnMouseWheel(this, KeysToShiftState(M.WParam & 0xFFFF), delta,
                         Point(GetXLParam(M.LParam), GetYLParam(M.LParam)), handled);
        M.Result = 1;
        // A handler that sets handled has used the wheel itself, so no step follows.
        if (handled)
            return;
        const int notches = FWheelTurns.Add(delta);
        // A step's change handler may free the spin edit: no more steps then.
        const TControlWatch watch(this);
        // The loop uses only locals and the watch between steps, and returns afterwards without
        // touching a member.
        for (int i = 0; i < std::abs(notches) && !watch.Gone(); ++i) {
            if (notches > 0)
                UpClick(false);
            else
                DownClick(false);
        }
        return;
    }
    if (M.Msg == WM_KEYDOWN) {
        // Taken before the edit sees them, so these keys step the value instead of moving the
        // caret, and KeyDown is not called for them.
        switch (M.WParam) {
        case VK_PRIOR: UpClick(true); M.Result = 0; return;
        case VK_NEXT: DownClick(true); M.Result = 0; return;
        case VK_UP: UpClick(false); M.Result = 0; return;
        case VK_DOWN: DownClick(false); M.Result = 0; return;
        default: break;
        }
    }
    TCustomMaskEdit::WndProc(M);
}

void TSgSpinEdit::KeyDown(unsigned& Key, TShiftState Shift)
{
    if (Key == VK_RETURN && ReturnIsTab) {
        Key = VK_TAB;
        // Posting the Tab sends it through the message loop, where a Tab from the keyboard would
        // also pass.
        PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
    }
    // Delete produces no character, so IsValidChar cannot stop it; it has to be blocked here.
    if (Key == VK_DELETE && !EditorEnabled)
        Key = 0;
    TCustomMaskEdit::KeyDown(Key, Shift);
}

void TSgSpinEdit::KeyPress(QChar& Key)
{
    if (!IsValidChar(Key)) {
        Key = QChar(0);
        MessageBeep(0);
        return;
    }
    TCustomMaskEdit::KeyPress(Key);
}

void TSgSpinEdit::WMChar(TMessage& M)
{
    // Bit 22 of LParam is part of the scan code. It is set for the keypad's decimal key (0x53) and
    // clear for the full stop on the main keys (0x34), so only the keypad key turns into the
    // locale's separator.
    if (ExcelStyleDecimalSeparator && M.WParam == WPARAM('.') && (M.LParam & (1 << 22)))
        M.WParam = WPARAM(DecSep().unicode());
    TCustomMaskEdit::WMChar(M);
}

void TSgSpinEdit::WMPaste(TMessage& M)
{
    // Paste bypasses the character filter in KeyPress, so disabled typing must be enforced here as
    // well.
    if (!EditorEnabled || ReadOnly())
        return;
    TCustomMaskEdit::WMPaste(M);
}

void TSgSpinEdit::WMCut(TMessage& M)
{
    if (!EditorEnabled || ReadOnly())
        return;
    TCustomMaskEdit::WMCut(M);
}

bool TSgSpinEdit::IsValidChar(QChar Key)
{
    const ushort k = Key.unicode();
    if (k == 8)
        return EditorEnabled;
    // With typing off, control characters still pass, so Ctrl+C can copy.
    if (!EditorEnabled)
        return k < 32;
    const QChar ds = DecSep(), ts = ThouSep(), tms = TimeSep(), dts = DateSep();
    // A first, wide filter for characters that some type may use; the tests below narrow it by
    // type. Return is left out, as the multi-line edit could take it for a line break.
    bool ok = Key == ds || Key == ts || Key == tms || Key == dts || Key.isDigit() || Key == QLatin1Char('-') ||
              (k < 32 && k != 13);
    if (!ok)
        return false;
    // A time or date separator may be the same character as a number's sign or separator. With "-"
    // as date separator, refusing it outright would make negative numbers impossible to type.
    auto clashes = [&](QChar sep) {
        return sep == ds || sep == ts || sep == QLatin1Char('-') || sep == QLatin1Char('+');
    };
    if (FSpinType != sptTime && Key == tms && !Key.isDigit()) {
        if (!(clashes(tms) && (FSpinType == sptNormal || FSpinType == sptFloat)))
            return false;
    }
    if (FSpinType != sptDate && Key == dts && !Key.isDigit()) {
        if (!(clashes(dts) && (FSpinType == sptNormal || FSpinType == sptFloat)))
            return false;
    }
    const QString t = Text();
    if (Key == QLatin1Char('-')) {
        const int pos = t.indexOf(QLatin1Char('-'));
        // A minus must go to the very start. If one is already there, the new one is accepted only
        // when the selection starts at 0 and covers the old one.
        if (pos < 0) {
            if (SelStart() != 0)
                return false;
        } else {
            bool inSel = pos >= SelStart() && pos < SelStart() + SelLength();
            if (!(inSel && SelStart() == 0))
                return false;
        }
    }
    switch (FSpinType) {
    case sptNormal:
        // Also stops the separators that the clash rule above let through, since an integer has no
        // use for them.
        if (!(Key.isDigit() || Key == QLatin1Char('-') || k < 32))
            return false;
        break;
    case sptFloat: {
        if (k == 27 || k == 13 || k == 8)
            break;
        if (Key == ts && ts != ds)
            return false;
        const int dp = t.indexOf(ds);
        // A second decimal separator is accepted only when typing it replaces the first.
        if (Key == ds && dp >= 0) {
            bool inSel = dp >= SelStart() && dp < SelStart() + SelLength();
            if (!inSel)
                return false;
        }
        // Limits the decimals while typing at the end. With precision 2, "1.25" has its separator
        // at 1 and length 4, which reaches 1 + 1 + 2, so another digit is refused; before the
        // separator or over a selection it is not.
        if (FPrecision > 0 && dp >= 0 && k >= 32 && SelLength() == 0 && SelStart() > dp) {
            if (t.length() >= dp + 1 + FPrecision)
                return false;
        }
        break;
    }
    case sptTime:
        // Two separators are enough for hours, minutes and seconds.
        if (Key == tms && t.count(tms) >= 2)
            return false;
        break;
    case sptDate: break;
    }
    return true;
}

// -- focus ----------------------------------------------------------------

void TSgSpinEdit::CMEnter(TMessage& M)
{
    TCustomMaskEdit::CMEnter(M);
    // A held left button means the focus came from a click, so the caret stays where the user
    // clicked. With typing off the caret is of no use for entry, and the text is selected anyway.
    if (AutoSelect() && (!(GetKeyState(VK_LBUTTON) & 0x8000) || !EditorEnabled))
        SelectAll();
}

void TSgSpinEdit::CMExit(TMessage& M)
{
    TCustomMaskEdit::CMExit(M);
    // Equal limits mean no limits here too, in step with the setters.
    auto outside = [](double v, double lo, double hi) { return lo != hi && (v < lo || v > hi); };
    switch (FSpinType) {
    case sptNormal:
        // Not an empty rewrite: the getter returns the number as typed and the setter limits it.
        // With limits 1 to 10, "50" becomes "10". Text within the limits is left untouched.
        if (outside(Value(), MinValue, MaxValue))
            SetValue(Value());
        break;
    case sptFloat:
        if (outside(FloatValue(), MinFloatValue, MaxFloatValue))
            SetFloatValue(FloatValue());
        break;
    case sptDate:
        if (outside(DateValue(), MinDateValue, MaxDateValue))
            SetDateValue(DateValue());
        break;
    case sptTime:
        if (outside(TimeValue(), MinDateValue, MaxDateValue))
            SetTimeValue(TimeValue());
        break;
    }
}
