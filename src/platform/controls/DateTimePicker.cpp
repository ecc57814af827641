/*
 * Implements two controls over a date held as a day count with the time as its fraction: a month
 * grid, and a one-line editor that can drop that grid down. The editor splits its value into
 * calendar parts, shows them as fields built from a format string, and joins the parts again after
 * each edit. User edits pass through UserValue, which applies the limits and sends a notification
 * that the control's own WndProc turns into events; values set by the program do not notify. A
 * limit of 0 means no limit. The drop-down form owns its calendar, and both pointers are set or
 * cleared together, so a null popup means closed.
 */
#include "platform/controls/DateTimePicker.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Monitors.h"
#include "platform/controls/PopupPlacement.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kBorder = 2;
constexpr int kCheckSize = 13;

// The whole days and the time of day of a value; negative values count the
// days back while the time still counts forward.
TDateTime DayPart(TDateTime v) { return double(Trunc(v)); }
TDateTime TimePart(TDateTime v) { return std::fabs(Frac(v)); }
// Before day zero the time has to be subtracted, because the fraction counts forward while the
// whole part is negative. Day -1 with time 0.25 gives -1.25, 06:00 on 29 December 1899; plain
// addition would give -0.75, which reads back as 18:00 on the 30th.
TDateTime Combine(TDateTime day, TDateTime time) { return day >= 0 ? day + time : day - time; }

// The defaults spell day zero at midnight, 30 December 1899. SystemTimeToDateTime fills this
// struct by position, so the order of the fields matters.
struct Parts {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Min = 0, Sec = 0, MSec = 0;
};
Parts Split(TDateTime v) {
    Parts p;
    DecodeDate(v, p.Year, p.Month, p.Day);
    DecodeTime(v, p.Hour, p.Min, p.Sec, p.MSec);
    return p;
}
// Returns false and leaves out untouched when the parts name no real date or time, such as 31
// April, so callers can try a combination without catching exceptions.
bool Join(const Parts& p, TDateTime& out) {
    TDateTime d, t;
    if (!TryEncodeDate(p.Year, p.Month, p.Day, d) || !TryEncodeTime(p.Hour, p.Min, p.Sec, p.MSec, t)) return false;
    out = Combine(d, t);
    return true;
}

// The class library's format ("dd/mm/yyyy", "hh:nn:ss") in the picker's
// notation ("dd/MM/yyyy", "HH:mm:ss").
QString PickerFormatFromLibrary(const QString& f, bool time) {
    QString out;
    // The marker usually stands after the hours, so the whole string is searched before the loop
    // has to choose between h and H.
    const bool ampm = f.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                      f.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                      f.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i].toLower();
        // Quoted text is copied with single quotes whichever kind it had, so its letters are not
        // taken for fields. Without a closing quote the rest of the string is literal and the loop
        // ends.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = int(f.indexOf(f[i], i + 1));
            out += QLatin1Char('\'') + f.mid(i + 1, end < 0 ? -1 : end - i - 1) + QLatin1Char('\'');
            if (end < 0) break;
            i = end;
        } else if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QLatin1String("tt");
            // Four here and one from the loop step past the five characters. With a colon as
            // separator, "h:nn am/pm" becomes "h:mm tt".
            i += 4;
        } else if (c == QLatin1Char('m')) {
            // The library uses m for months and n for minutes, while the picker tells them apart
            // by case. In a time format a plain m is therefore taken as minutes.
            out += time ? QLatin1Char('m') : QLatin1Char('M');
        } else if (c == QLatin1Char('n')) {
            out += QLatin1Char('m');
        } else if (c == QLatin1Char('h')) {
            out += ampm ? QLatin1Char('h') : QLatin1Char('H');
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s')) {
            out += c;
        } else if (c == QLatin1Char('/')) {
            out += FormatSettings.DateSeparator;
        } else if (c == QLatin1Char(':')) {
            out += FormatSettings.TimeSeparator;
        } else {
            out += f[i];
        }
    }
    return out;
}

// The width is a minimum: 5 in width 2 gives "05", while 12 in width 1 still gives "12".
QString Pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

LPARAM NotifyParam(void* p) { return reinterpret_cast<LPARAM>(p); }
}  // namespace

SYSTEMTIME DateTimeToSystemTime(TDateTime v) {
    const Parts p = Split(v);
    SYSTEMTIME st;
    st.wYear = std::uint16_t(p.Year);
    st.wMonth = std::uint16_t(p.Month);
    st.wDay = std::uint16_t(p.Day);
    st.wDayOfWeek = std::uint16_t(DayOfWeek(v) - 1);  // Sunday 0
    st.wHour = std::uint16_t(p.Hour);
    st.wMinute = std::uint16_t(p.Min);
    st.wSecond = std::uint16_t(p.Sec);
    st.wMilliseconds = std::uint16_t(p.MSec);
    return st;
}

// Parts that form no valid date give 0, which the message handlers here treat as no date. The
// weekday in the structure is ignored.
TDateTime SystemTimeToDateTime(const SYSTEMTIME& st) {
    Parts p{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    TDateTime v = 0;
    return Join(p, v) ? v : 0;
}

// ---------------------------------------------------------------------------
// TMonthCalendar
// ---------------------------------------------------------------------------

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    // The date is set through SetDate so that the shown month is set with it. The scope operator
    // picks the global function for today, not the control's own Date.
    SetDate(::Date());
    const TRect r = GetMinReqRect();
    SetBounds(0, 0, r.Width(), r.Height());
}

// Limits count as whole days here, so a limit at 12:00 still allows its entire day. If the two
// limits cross, the maximum wins because it is applied last.
TDateTime TMonthCalendar::Clamp(TDateTime v) const {
    if (FMinDate != 0 && v < DayPart(FMinDate)) v = DayPart(FMinDate);
    if (FMaxDate != 0 && v > DayPart(FMaxDate)) v = DayPart(FMaxDate);
    return v;
}

// Drops the time, holds the day within the limits and turns the grid to its month. It raises no
// event; the mouse and key handlers do that themselves.
void TMonthCalendar::SetDate(TDateTime v) {
    FDate = Clamp(DayPart(v));
    const Parts p = Split(FDate);
    ShowMonth(p.Year, p.Month);
}

void TMonthCalendar::SetRange(TDateTime min, TDateTime max) {
    FMinDate = min;
    FMaxDate = max;
    // Selecting the current date again pulls it inside the new limits and also brings its month
    // back into view.
    SetDate(FDate);
}

void TMonthCalendar::ShowMonth(int year, int month) {
    // FMonth is the first day of the shown month; FirstShownDay relies on that. Only the view
    // moves, the selected date stays.
    FMonth = EncodeDate(std::clamp(year, 1, 9999), std::clamp(month, 1, 12), 1);
    Invalidate();
}

// The style bits are the only store for week numbers, the today line and the today circle. The
// last two are kept as "no" bits, so their setters clear a bit to switch the feature on.
void TMonthCalendar::SetCalendarStyle(std::uint32_t v) {
    FStyle = v;
    Invalidate();
}
void TMonthCalendar::SetWeekNumbers(bool v) { SetCalendarStyle(v ? FStyle | MCS_WEEKNUMBERS : FStyle & ~MCS_WEEKNUMBERS); }
void TMonthCalendar::SetShowToday(bool v) { SetCalendarStyle(v ? FStyle & ~MCS_NOTODAY : FStyle | MCS_NOTODAY); }
void TMonthCalendar::SetShowTodayCircle(bool v) {
    SetCalendarStyle(v ? FStyle & ~MCS_NOTODAYCIRCLE : FStyle | MCS_NOTODAYCIRCLE);
}
void TMonthCalendar::SetFirstDayOfWeek(int v) {
    // Counts from Monday as 0 to Sunday as 6, unlike DayOfWeek, which starts with Sunday as 1.
    FFirstDay = std::clamp(v, 0, 6);
    Invalidate();
}

// Painting, hit testing and the minimum size all take their measures from here, so they agree for
// any font and style. A switched-off today line or week column measures 0 and drops out of the
// sums. Each call also assigns the control's font to the canvas.
TMonthCalendar::Metrics TMonthCalendar::Measure() {
    TCanvas* c = Canvas();
    c->Font().Assign(*Font());
    const int th = c->TextHeight(QStringLiteral("Wg"));
    int cell = c->TextWidth(QStringLiteral("00"));
    for (const QString& d : FormatSettings.ShortDayNames) cell = std::max(cell, c->TextWidth(d.left(2)));
    cell += 8;
    Metrics m;
    m.Cell = cell;
    m.Row = th + 3;
    m.Title = th + 10;
    m.Header = th + 4;
    m.Today = ShowToday() ? th + 6 : 0;
    m.WeekCol = WeekNumbers() ? cell : 0;
    m.Margin = 4;
    return m;
}

TRect TMonthCalendar::GetMinReqRect() {
    const Metrics m = Measure();
    // One month: the title, the day names, six weeks, the today line.
    int w = 2 * m.Margin + m.WeekCol + 7 * m.Cell;
    if (ShowToday()) {
        Canvas()->Font().Assign(*Font());
        w = std::max(w, Canvas()->TextWidth(QStringLiteral("Today: ") + DateToStr(::Date())) + 2 * m.Margin + 20);
    }
    // Six rows are enough for any month: at most 6 days come before the first and a month has at
    // most 31, so 37 of the 42 cells.
    const int h = m.Title + m.Header + 6 * m.Row + m.Today + 2 * m.Margin;
    return Rect(0, 0, w, h);
}

TDateTime TMonthCalendar::FirstShownDay() {
    // DayOfWeek: Sunday 1 .. Saturday 7; columns start at FirstDayOfWeek
    // (0 Monday).
    const int dow = (DayOfWeek(FMonth) + 5) % 7;  // Monday 0
    // Adding 7 before the remainder keeps it from going negative. For a month starting on
    // Wednesday (2), weeks from Monday (0) go back 2 days, and weeks from Sunday (6) go back (2 -
    // 6 + 7) % 7 = 3.
    const int back = (dow - FFirstDay + 7) % 7;
    return FMonth - back;
}

TRect TMonthCalendar::DayRect(TDateTime day) {
    const Metrics m = Measure();
    // The distance from the first shown day gives the cell: index 10 is column 3 of the second
    // row. A day outside the 42 cells gets an empty rectangle.
    const int index = int(DayPart(day) - FirstShownDay());
    if (index < 0 || index >= 42) return TRect();
    const int x = m.Margin + m.WeekCol + (index % 7) * m.Cell;
    const int y = m.Margin + m.Title + m.Header + (index / 7) * m.Row;
    return Rect(x, y, x + m.Cell, y + m.Row);
}

TDateTime TMonthCalendar::DayAt(int X, int Y) {
    const Metrics m = Measure();
    const int col = (X - m.Margin - m.WeekCol) / std::max(1, m.Cell);
    const int row = (Y - m.Margin - m.Title - m.Header) / std::max(1, m.Row);
    // The left and top edges need their own test, since integer division rounds towards zero and a
    // point just outside would otherwise land in column or row 0. A result of 0 means no day was
    // hit.
    if (X < m.Margin + m.WeekCol || Y < m.Margin + m.Title + m.Header || col > 6 || row > 5) return 0;
    return FirstShownDay() + row * 7 + col;
}

// The arrows are squares at the two ends of the title bar. Painting and clicking both use this
// rectangle, so what is drawn is what reacts.
TRect TMonthCalendar::ArrowRect(bool next) {
    const Metrics m = Measure();
    const int size = m.Title - 4;
    return next ? Rect(Width() - m.Margin - size, m.Margin + 2, Width() - m.Margin, m.Margin + 2 + size)
                : Rect(m.Margin, m.Margin + 2, m.Margin + size, m.Margin + 2 + size);
}

int TMonthCalendar::WeekOfYear(TDateTime day) {
    // ISO weeks: the week holding the year's first Thursday is week 1.
    const TDateTime d = DayPart(day);
    const int dow = (DayOfWeek(d) + 5) % 7;  // Monday 0
    // The Thursday of the day's Monday-based week decides which year the week belongs to. Friday 1
    // January 2021 goes back to Thursday 31 December 2020, 365 days after that year's first day,
    // and 365 / 7 + 1 gives week 53.
    const TDateTime thursday = d - dow + 3;
    int y, mo, dd;
    DecodeDate(thursday, y, mo, dd);
    return int((thursday - EncodeDate(y, 1, 1)) / 7) + 1;
}

void TMonthCalendar::Paint() {
    TCanvas* c = Canvas();
    const Metrics m = Measure();
    c->Brush().SetColor(Color());
    c->FillRect(ClientRect());
    c->SetBkMode(TRANSPARENT);
    c->Font().Assign(*Font());
    // Title with the month and the two arrows.
    int year, month, day;
    DecodeDate(FMonth, year, month, day);
    // The title band spans the full width and is drawn first, because the arrows are painted on
    // top of its ends.
    const TRect title = Rect(m.Margin, m.Margin, Width() - m.Margin, m.Margin + m.Title);
    c->Brush().SetColor(clBtnFace);
    c->FillRect(title);
    c->Font().SetStyle(fsBold);
    TRect tr = title;
    c->DrawText(FormatSettings.LongMonthNames[month - 1] + QLatin1Char(' ') + QString::number(year), tr,
                DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    c->Font().SetStyle(0);
    for (bool next : {false, true}) {
        TRect a = ArrowRect(next);
        c->DrawFrameControl(a, DFC_SCROLL, next ? DFCS_SCROLLRIGHT : DFCS_SCROLLLEFT);
    }
    // Day names from the first day of the week.
    const int headerY = m.Margin + m.Title;
    for (int i = 0; i < 7; ++i) {
        // Turns the Monday-based setting into a Sunday-based index: 0 starts at entry 1, Monday,
        // and 6 starts at entry 7 % 7 = 0, Sunday.
        const int dayIndex = (FFirstDay + 1 + i) % 7;  // ShortDayNames is Sunday first
        TRect r = Bounds(m.Margin + m.WeekCol + i * m.Cell, headerY, m.Cell, m.Header);
        c->DrawText(FormatSettings.ShortDayNames[dayIndex].left(2), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    c->Pen().SetColor(clGrayText);
    c->MoveTo(m.Margin + m.WeekCol, headerY + m.Header - 1);
    c->LineTo(m.Margin + m.WeekCol + 7 * m.Cell, headerY + m.Header - 1);
    // The six weeks.
    const TDateTime first = FirstShownDay();
    const TDateTime today = ::Date();
    for (int i = 0; i < 42; ++i) {
        const TDateTime d = first + i;
        // DayRect measures again and so reassigns the canvas font, which means the text colour of
        // a cell must be set after this call.
        const TRect r = DayRect(d);
        int y, mo, dd;
        DecodeDate(d, y, mo, dd);
        const bool outside = (FMinDate != 0 && d < DayPart(FMinDate)) || (FMaxDate != 0 && d > DayPart(FMaxDate));
        if (d == FDate) {
            c->Brush().SetColor(Focused() ? clHighlight : clBtnFace);
            c->FillRect(r);
        }
        // The selection colour comes first, so a selected day stays readable on the highlight even
        // when it belongs to a neighbouring month. Other days outside the month or the limits are
        // grey.
        c->Font().SetColor(d == FDate && Focused() ? clHighlightText
                           : (mo != month || outside)  ? clGrayText
                                                       : clWindowText);
        TRect tr2 = r;
        c->DrawText(QString::number(dd), tr2, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        if (d == today && ShowTodayCircle()) {
            c->Pen().SetColor(clRed);
            // With a clear brush only the outline is drawn and the number below it stays visible.
            // The solid style is put back for the fills of later cells.
            c->Brush().SetStyle(bsClear);
            c->Rectangle(r);
            c->Brush().SetStyle(bsSolid);
        }
        if (WeekNumbers() && i % 7 == 0) {
            c->Font().SetColor(clGrayText);
            TRect wr = Rect(m.Margin, r.Top, m.Margin + m.WeekCol, r.Bottom);
            // The fourth day of the row lies in the week that holds at least four of its days,
            // whatever the first day of the week is. A row from Sunday is numbered by its
            // Wednesday, the week of its last six days.
            c->DrawText(QString::number(WeekOfYear(d + 3)), wr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
    }
    if (ShowToday()) {
        c->Font().SetColor(clWindowText);
        // The line hangs from the bottom edge, not from the grid, so it stays at the bottom of a
        // control taller than needed. WMLButtonDown tests the same band.
        TRect r = Rect(m.Margin, Height() - m.Margin - m.Today, Width() - m.Margin, Height() - m.Margin);
        c->DrawText(QStringLiteral("Today: ") + DateToStr(today), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
}

// Asks for the arrow keys, which a dialog would otherwise use to move between controls.
void TMonthCalendar::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

// Answers the standard month calendar messages directly from the fields. A message without its
// pointer falls through to the inherited handler.
void TMonthCalendar::WndProc(TMessage& M) {
    switch (M.Msg) {
    case MCM_GETMINREQRECT:
        if (!M.LParam) break;
        *reinterpret_cast<TRect*>(M.LParam) = GetMinReqRect();
        M.Result = 1;
        return;
    case MCM_GETCURSEL:
        if (!M.LParam) break;
        *reinterpret_cast<SYSTEMTIME*>(M.LParam) = DateTimeToSystemTime(FDate);
        M.Result = 1;
        return;
    case MCM_SETCURSEL: {
        if (!M.LParam) break;
        const TDateTime d = SystemTimeToDateTime(*reinterpret_cast<const SYSTEMTIME*>(M.LParam));
        // A date beyond the limits is refused with result 0 instead of being moved to the nearest
        // limit, and so is a structure that gave no date.
        M.Result = d != 0 && Clamp(d) == DayPart(d);
        if (M.Result) SetDate(d);
        return;
    }
    default: break;
    }
    TCustomControl::WndProc(M);
}

void TMonthCalendar::WMLButtonDown(TMessage& M) {
    const int x = GetXLParam(M.LParam), y = GetYLParam(M.LParam);
    TCustomControl::WMLButtonDown(M);
    int year, month, day;
    DecodeDate(FMonth, year, month, day);
    // The arrows turn the page without touching the selection, so no event is raised.
    if (ArrowRect(false).Contains(Point(x, y))) {
        month == 1 ? ShowMonth(year - 1, 12) : ShowMonth(year, month - 1);
        return;
    }
    if (ArrowRect(true).Contains(Point(x, y))) {
        month == 12 ? ShowMonth(year + 1, 1) : ShowMonth(year, month + 1);
        return;
    }
    if (ShowToday() && y >= Height() - Measure().Margin - Measure().Today) {
        FDate = Clamp(::Date());
        SetDate(FDate);
        if (OnSelect) OnSelect(this);
        return;
    }
    const TDateTime d = DayAt(x, y);
    // Gaps such as the day names and the week number column count as no day.
    if (d == 0) return;
    // Days past the limits cannot be picked.
    if (Clamp(d) != d) return;
    // The field is set directly instead of through SetDate, so clicking a grey day of a
    // neighbouring month selects it without turning the page.
    FDate = d;
    Invalidate();
    if (OnClick) OnClick(this);
    // OnSelect must stay last: in a drop-down its handler runs CloseUp, which hides and releases
    // the form that owns this calendar.
    if (OnSelect) OnSelect(this);
}

// Movement keys change the date silently, and SetDate stops them at the limits; only Enter raises
// OnSelect. A handled key is set to 0, others are left for the caller.
void TMonthCalendar::KeyDown(unsigned& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    TDateTime d = FDate;
    int y, mo, dd;
    DecodeDate(d, y, mo, dd);
    switch (Key) {
    case VK_LEFT: d -= 1; break;
    case VK_RIGHT: d += 1; break;
    case VK_UP: d -= 7; break;
    case VK_DOWN: d += 7; break;
    case VK_PRIOR:
    case VK_NEXT: {
        mo += Key == VK_NEXT ? 1 : -1;
        if (mo < 1) { mo = 12; --y; }
        if (mo > 12) { mo = 1; ++y; }
        // The day is cut to the length of the new month, so one page back from 31 March 2023 gives
        // 28 February.
        d = EncodeDate(std::clamp(y, 1, 9999), mo, std::min(dd, DaysInAMonth(y, mo)));
        break;
    }
    case VK_RETURN:
        if (OnSelect) OnSelect(this);
        Key = 0;
        return;
    default: return;
    }
    SetDate(d);
    Key = 0;
}

// ---------------------------------------------------------------------------
// TDateTimePicker
// ---------------------------------------------------------------------------

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 186, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    FDateTime = Now();
}

TDateTimePicker::~TDateTimePicker() {
    if (FPopup) {
        TPopupForm* p = FPopup;
        // The pointers are cleared before the delete because the form's OnDeactivate handler tests
        // FPopup; should the form lose activation while it is destroyed, CloseUp is not entered.
        // The calendar is deleted with its owner.
        FPopup = nullptr;
        FCalendar = nullptr;
        delete p;
    }
}

TDateTime TDateTimePicker::Date() const { return DayPart(FDateTime); }
TDateTime TDateTimePicker::Time() const { return TimePart(FDateTime); }

// The route for program code: a value outside the limits throws and leaves the old one in place,
// and a change is not notified. The limits count with their time here, not as whole days.
void TDateTimePicker::SetDateTime(TDateTime v) {
    if (FMinDate != 0 && v < FMinDate)
        throw EDateTimeError(QStringLiteral("Date is less than minimum of %1").arg(DateTimeToStr(FMinDate)));
    if (FMaxDate != 0 && v > FMaxDate)
        throw EDateTimeError(QStringLiteral("Date exceeds maximum of %1").arg(DateTimeToStr(FMaxDate)));
    if (v == FDateTime) return;
    FDateTime = v;
    Invalidate();
}

// The other half of the value is kept, so the limits are checked against the combination. With a
// minimum of 10 March 12:00 and a current time of 09:00, setting 10 March throws.
void TDateTimePicker::SetDate(TDateTime v) { SetDateTime(Combine(DayPart(v), Time())); }
void TDateTimePicker::SetTime(TDateTime v) { SetDateTime(Combine(Date(), TimePart(v))); }

// The current value is never moved to fit. If it lies before the new minimum the call throws, so
// the value has to be changed first. Passing 0 removes the limit.
void TDateTimePicker::SetMinDate(TDateTime v) {
    if (v != 0 && FMaxDate != 0 && v > FMaxDate)
        throw EDateTimeError(QStringLiteral("Minimum date %1 is past the maximum %2").arg(DateTimeToStr(v), DateTimeToStr(FMaxDate)));
    if (v != 0 && FDateTime < v)
        throw EDateTimeError(QStringLiteral("Date is less than minimum of %1").arg(DateTimeToStr(v)));
    FMinDate = v;
}

// Mirrors SetMinDate: both checks run before the assignment, so a refused maximum leaves the old
// one in force.
void TDateTimePicker::SetMaxDate(TDateTime v) {
    if (v != 0 && FMinDate != 0 && v < FMinDate)
        throw EDateTimeError(QStringLiteral("Maximum date %1 is before the minimum %2").arg(DateTimeToStr(v), DateTimeToStr(FMinDate)));
    if (v != 0 && FDateTime > v)
        throw EDateTimeError(QStringLiteral("Date exceeds maximum of %1").arg(DateTimeToStr(v)));
    FMaxDate = v;
}

void TDateTimePicker::SetKind(TDateTimeKind v) {
    if (v == FKind) return;
    // An open calendar is closed without taking its date, since a time picker has no drop-down.
    if (FPopup) CloseUp(false);
    FKind = v;
    // The field numbers depend on the format, so an old selection could point at a different part.
    // With -1 the next key or click starts at the first field.
    FField = -1;
    Invalidate();
}

void TDateTimePicker::SetDateMode(TDTDateMode v) {
    FDateMode = v;
    Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat v) {
    FDateFormat = v;
    FField = -1;
    Invalidate();
}

void TDateTimePicker::SetFormat(const QString& v) {
    FFormat = v;
    FField = -1;
    Invalidate();
}

void TDateTimePicker::SetShowCheckbox(bool v) {
    FShowCheckbox = v;
    Invalidate();
}

// Tells nobody by itself. The mouse and key handlers call Notify afterwards, when the new state is
// already stored.
void TDateTimePicker::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    Invalidate();
}

QString TDateTimePicker::EffectiveFormat() const {
    // A format set by the program is taken as it is, in the picker's notation, where case matters:
    // MM is the month and mm the minutes. Only the library's formats are translated.
    if (!FFormat.isEmpty()) return FFormat;
    if (FKind == dtkTime) return PickerFormatFromLibrary(FormatSettings.LongTimeFormat, true);
    return PickerFormatFromLibrary(FDateFormat == dfLong ? FormatSettings.LongDateFormat : FormatSettings.ShortDateFormat,
                                   false);
}

// Cuts the format into runs of one letter and gives each run its text from the current value. For
// 5 March 2024 "dd/MM/yyyy" gives 05, /, 03, / and 2024: five fields, three of them editable. The
// list is built anew on each call, so it always fits the value.
QList<TDateTimePicker::Field> TDateTimePicker::Fields() {
    const QString f = EffectiveFormat();
    const Parts p = Split(FDateTime);
    QList<Field> out;
    // Neighbouring literals are joined into one field, so quoted text and the separators beside it
    // are drawn and measured as one piece.
    auto literal = [&out](const QString& s) {
        if (!out.isEmpty() && out.last().Kind == fkLiteral) out.last().Text += s;
        else out << Field{fkLiteral, s, 0};
    };
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == QLatin1Char('\'')) {
            const int end = int(f.indexOf(QLatin1Char('\''), i + 1));
            literal(f.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? int(f.size()) : end + 1;
            continue;
        }
        int n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        // On the twelve-hour clock both 0 and 12 show as 12, and 13 shows as 1.
        const int h12 = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
        switch (c.unicode()) {
        case 'd':
            if (n <= 2) out << Field{fkDay, Pad(p.Day, n), n};
            else out << Field{fkDayName, n == 3 ? FormatSettings.ShortDayNames[DayOfWeek(FDateTime) - 1]
                                                : FormatSettings.LongDayNames[DayOfWeek(FDateTime) - 1], 0};
            break;
        case 'M':
            if (n <= 2) out << Field{fkMonth, Pad(p.Month, n), n};
            else out << Field{fkMonthName, n == 3 ? FormatSettings.ShortMonthNames[p.Month - 1]
                                                  : FormatSettings.LongMonthNames[p.Month - 1], 0};
            break;
        case 'y':
            // The stored width, 2 or 4, later tells typing how many digits to wait for and whether
            // the century has to be filled in.
            if (n <= 2) out << Field{fkYear, Pad(p.Year % 100, 2), 2};
            else out << Field{fkYear, Pad(p.Year, 4), 4};
            break;
        case 'h': out << Field{fkHour12, Pad(h12, std::min(n, 2)), std::min(n, 2)}; break;
        case 'H': out << Field{fkHour24, Pad(p.Hour, std::min(n, 2)), std::min(n, 2)}; break;
        case 'm': out << Field{fkMinute, Pad(p.Min, std::min(n, 2)), std::min(n, 2)}; break;
        case 's': out << Field{fkSecond, Pad(p.Sec, std::min(n, 2)), std::min(n, 2)}; break;
        case 't': {
            const QString s = p.Hour < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
            out << Field{fkAmPm, n == 1 ? s.left(1) : s, 0};
            break;
        }
        default: literal(QString(n, c)); break;
        }
        i += n;
    }
    return out;
}

QString TDateTimePicker::DisplayText() {
    QString s;
    for (const Field& f : Fields()) s += f.Text;
    return s;
}

// Gives the positions in Fields that are not literals. FField and the field arguments count within
// this list, so they must be mapped through it before they index Fields: in "dd/MM/yyyy" editable
// field 1 is entry 2.
QList<int> TDateTimePicker::EditableFields() {
    QList<int> list;
    const QList<Field> fs = Fields();
    for (int i = 0; i < fs.size(); ++i)
        if (fs[i].Kind != fkLiteral) list << i;
    return list;
}

int TDateTimePicker::FieldCount() { return int(EditableFields().size()); }

void TDateTimePicker::SetSelectedField(int i) {
    // A format without editable fields still gives 0 here, so users of FField have to compare it
    // with the size of the list. Digits typed for the previous field are dropped.
    FField = std::clamp(i, 0, std::max(0, FieldCount() - 1));
    FTyped.clear();
    Invalidate();
}

TDateTime TDateTimePicker::ClampToLimits(TDateTime v) const {
    if (FMinDate != 0 && v < FMinDate) v = FMinDate;
    if (FMaxDate != 0 && v > FMaxDate) v = FMaxDate;
    return v;
}

// The route for user input: it never throws, and it notifies only when the value really changes.
// With a maximum of 10 March 12:00, a step from 11:30 to 13:30 stops at 12:00, while a step to 11
// March is ignored.
void TDateTimePicker::UserValue(TDateTime v) {
    // A step onto a day past a limit is not taken; on the limit's own day
    // the time stops at the limit.
    if ((FMaxDate != 0 && DayPart(v) > DayPart(FMaxDate)) || (FMinDate != 0 && DayPart(v) < DayPart(FMinDate))) return;
    v = ClampToLimits(v);
    if (v == FDateTime) return;
    FDateTime = v;
    Invalidate();
    Notify(DTN_DATETIMECHANGE);
}

// Changes one part and leaves the others, with no carry: a minute stepped up from 59 becomes 0 in
// the same hour. The year stops at its ends instead of wrapping.
void TDateTimePicker::StepField(int field, int delta) {
    const QList<int> editable = EditableFields();
    if (field < 0 || field >= editable.size()) return;
    const Field f = Fields()[editable[field]];
    Parts p = Split(FDateTime);
    // The second remainder handles steps below the range, where the first one is negative. Day 0
    // in 1 to 31 gives -1, then 30, and so 31.
    auto wrap = [](int v, int lo, int hi) { return lo + ((v - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1); };
    switch (f.Kind) {
    case fkDay: case fkDayName: p.Day = wrap(p.Day + delta, 1, DaysInAMonth(p.Year, p.Month)); break;
    case fkMonth: case fkMonthName:
        p.Month = wrap(p.Month + delta, 1, 12);
        // Without the cut, 31 January stepped to February would be no valid date and Join would
        // refuse the step.
        p.Day = std::min(p.Day, DaysInAMonth(p.Year, p.Month));
        break;
    case fkYear:
        p.Year = std::clamp(p.Year + delta, 1, 9999);
        p.Day = std::min(p.Day, DaysInAMonth(p.Year, p.Month));
        break;
    // Both hour forms run over the full 24 hours, so stepping a twelve-hour field from 11 to 12
    // also switches between morning and afternoon.
    case fkHour12: case fkHour24: p.Hour = wrap(p.Hour + delta, 0, 23); break;
    case fkMinute: p.Min = wrap(p.Min + delta, 0, 59); break;
    case fkSecond: p.Sec = wrap(p.Sec + delta, 0, 59); break;
    case fkAmPm: p.Hour = (p.Hour + 12) % 24; break;
    default: return;
    }
    TDateTime v;
    if (Join(p, v)) UserValue(v);
}

// Takes a typed number for one field and refuses what the field cannot hold. True means the number
// was valid; UserValue may still ignore it because of the limits. Name and AM/PM fields take no
// numbers.
bool TDateTimePicker::SetFieldValue(int field, int value) {
    const QList<int> editable = EditableFields();
    if (field < 0 || field >= editable.size()) return false;
    const Field f = Fields()[editable[field]];
    Parts p = Split(FDateTime);
    switch (f.Kind) {
    case fkDay: if (value < 1 || value > DaysInAMonth(p.Year, p.Month)) return false; p.Day = value; break;
    case fkMonth:
        if (value < 1 || value > 12) return false;
        p.Month = value;
        p.Day = std::min(p.Day, DaysInAMonth(p.Year, p.Month));
        break;
    case fkYear:
        // Two digits keep the century of the current value: 31 typed into a date of 2024 gives
        // 2031.
        if (f.Width == 2) value += (p.Year / 100) * 100;
        if (value < 1 || value > 9999) return false;
        p.Year = value;
        p.Day = std::min(p.Day, DaysInAMonth(p.Year, p.Month));
        break;
    case fkHour12:
        if (value < 1 || value > 12) return false;
        // The half of the day is kept: at 15:00 a typed 5 gives 17 and a typed 12 gives 12, while
        // in the morning 12 gives 0.
        p.Hour = (value % 12) + (p.Hour >= 12 ? 12 : 0);
        break;
    case fkHour24: if (value > 23) return false; p.Hour = value; break;
    case fkMinute: if (value > 59) return false; p.Min = value; break;
    case fkSecond: if (value > 59) return false; p.Sec = value; break;
    default: return false;
    }
    TDateTime v;
    if (!Join(p, v)) return false;
    UserValue(v);
    return true;
}

// -- notifications -----------------------------------------------------------

void TDateTimePicker::Notify(unsigned code) {
    if (code == DTN_DATETIMECHANGE) {
        NMDATETIMECHANGE n;
        n.nmhdr = NMHDR{Handle(), 0, code};
        // With the check box off the change is reported as no value and the time structure is left
        // unfilled, so receivers have to look at the flags first.
        n.dwFlags = (FShowCheckbox && !FChecked) ? GDT_NONE : GDT_VALID;
        if (n.dwFlags == GDT_VALID) n.st = DateTimeToSystemTime(FDateTime);
        Perform(CN_NOTIFY, 0, NotifyParam(&n));
    } else {
        NMHDR n{Handle(), 0, code};
        Perform(CN_NOTIFY, 0, NotifyParam(&n));
    }
}

void TDateTimePicker::Change() {
    if (OnChange) OnChange(this);
}

void TDateTimePicker::WndProc(TMessage& M) {
    switch (M.Msg) {
    case DTM_GETSYSTEMTIME:
        if (FShowCheckbox && !FChecked) {
            M.Result = GDT_NONE;
            return;
        }
        // A null pointer is allowed here and simply asks whether there is a value.
        if (M.LParam) *reinterpret_cast<SYSTEMTIME*>(M.LParam) = DateTimeToSystemTime(FDateTime);
        M.Result = GDT_VALID;
        return;
    case DTM_SETSYSTEMTIME:
        // No value is only possible with the check box; a value outside the
        // limits or no date at all is refused.
        if (M.WParam == GDT_NONE) {
            M.Result = FShowCheckbox;
            if (FShowCheckbox) SetChecked(false);
            return;
        }
        M.Result = 0;
        if (M.WParam == GDT_VALID && M.LParam) {
            const TDateTime v = SystemTimeToDateTime(*reinterpret_cast<const SYSTEMTIME*>(M.LParam));
            if (v != 0 && ClampToLimits(v) == v) {
                // Stored directly rather than through SetDateTime, so a refused value gives result
                // 0 and not an exception. A value that is taken also ticks the check box, and no
                // change is notified.
                FDateTime = v;
                if (FShowCheckbox) FChecked = true;
                Invalidate();
                M.Result = 1;
            }
        }
        return;
    case DTM_GETMONTHCAL:
        // The calendar exists only while it is dropped down; at other times the answer is 0. It is
        // already there when DTN_DROPDOWN arrives.
        M.Result = FCalendar ? FCalendar->Handle() : 0;
        return;
    default: break;
    }
    // The control's own notifications come back here and end as events. Other codes go on to the
    // inherited handler.
    if (M.Msg == CN_NOTIFY && M.LParam) {
        const unsigned code = reinterpret_cast<const NMHDR*>(M.LParam)->code;
        if (code == DTN_DATETIMECHANGE) {
            Change();
            return;
        }
        if (code == DTN_DROPDOWN) {
            if (OnDropDown) OnDropDown(this);
            return;
        }
        if (code == DTN_CLOSEUP) {
            if (OnCloseUp) OnCloseUp(this);
            return;
        }
    }
    TCustomControl::WndProc(M);
}

// -- drop-down ---------------------------------------------------------------

void TDateTimePicker::DropDown() {
    // A second call while open does nothing, and pickers with up and down buttons have no
    // calendar.
    if (FPopup || FKind == dtkTime || FDateMode == dmUpDown) return;
    // The form has no owner, so this control must end its life, through CloseUp or the destructor.
    FPopup = NewObject<TPopupForm>(nullptr);
    FCalendar = new TMonthCalendar(FPopup);
    FCalendar->SetParent(FPopup);
    FCalendar->SetFont(*Font());
    FCalendar->SetRange(FMinDate, FMaxDate);
    FCalendar->SetDate(FDateTime);
    // The calendar is told before it shows, so a handler may change its
    // style and size.
    Notify(DTN_DROPDOWN);
    // A handler that closes the drop-down again leaves both pointers null, and there is nothing
    // more to show.
    if (!FCalendar) return;
    const TRect req = FCalendar->GetMinReqRect();
    // The size only grows: a handler that made the calendar larger keeps its size, and one that
    // added week numbers gets the room they need.
    if (FCalendar->Width() < req.Width() || FCalendar->Height() < req.Height())
        FCalendar->SetBounds(0, 0, std::max(FCalendar->Width(), req.Width()), std::max(FCalendar->Height(), req.Height()));
    FPopup->SetBounds(0, 0, FCalendar->Width(), FCalendar->Height());
    FCalendar->OnSelect = [this](TObject*) { CloseUp(true); };
    // CloseUp clears FPopup before it hides the form, so a deactivation caused by that hiding
    // finds null and does not start a second close.
    FPopup->OnDeactivate = [this](TObject*) {
        if (FPopup) CloseUp(false);
    };
    // Under the picker, or above it, whole on its monitor.
    const TPoint origin = ClientToScreen(Point(0, 0));
    const TRect anchor = Bounds(origin.X, origin.Y, Width(), Height());
    const TPoint at = PopupPlaceBeside(anchor, TSize(FPopup->Width(), FPopup->Height()));
    SetPopupAnchor(FPopup, anchor);
    FPopup->Popup(at.X, at.Y);
    Invalidate();
}

void TDateTimePicker::CloseUp(bool accept) {
    if (!FPopup) return;
    TPopupForm* popup = FPopup;
    // The date must be read before the pointers are cleared and the form is released.
    const TDateTime picked = FCalendar->Date();
    FPopup = nullptr;
    FCalendar = nullptr;
    popup->Hide();
    // Released rather than deleted, because this can run inside the calendar's own mouse handler
    // through OnSelect.
    popup->Release();
    if (accept) {
        // The box is ticked before UserValue, since Notify reads it to decide whether the change
        // carries a value.
        if (FShowCheckbox && !FChecked) FChecked = true;
        // The calendar knows only days, so the time is kept: picking 12 March at 14:30 gives 12
        // March 14:30. On the day of a limit UserValue may still move the time.
        UserValue(Combine(picked, Time()));
    }
    Notify(DTN_CLOSEUP);
    Invalidate();
}

// -- geometry and painting ---------------------------------------------------

TRect TDateTimePicker::ButtonRect() {
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    return Rect(Width() - kBorder - w, kBorder, Width() - kBorder, Height() - kBorder);
}

TRect TDateTimePicker::CheckboxRect() {
    // An empty rectangle without the check box keeps the hit test in WMLButtonDown from ever
    // matching it.
    if (!FShowCheckbox) return TRect();
    const int y = (Height() - kCheckSize) / 2;
    return Bounds(kBorder + 2, y, kCheckSize, kCheckSize);
}

void TDateTimePicker::Paint() {
    TCanvas* c = Canvas();
    c->Brush().SetColor(Enabled() ? Color() : clBtnFace);
    c->FillRect(ClientRect());
    TRect frame = ClientRect();
    c->DrawEdge(frame, EDGE_SUNKEN, BF_RECT);
    int x = kBorder + 2;
    if (FShowCheckbox) {
        TRect cb = CheckboxRect();
        c->DrawFrameControl(cb, DFC_BUTTON, DFCS_BUTTONCHECK | (FChecked ? unsigned(DFCS_CHECKED) : 0u));
        // The text starts here, and WMLButtonDown repeats the same start and widths to find the
        // clicked field; change both together.
        x = CheckboxRect().Right + 3;
    }
    c->Font().Assign(*Font());
    c->SetBkMode(TRANSPARENT);
    // Without a value (check box off) the fields are greyed.
    const bool grey = !Enabled() || (FShowCheckbox && !FChecked);
    const QList<Field> fs = Fields();
    const QList<int> editable = EditableFields();
    // Turns the selected editable field into its position among all fields. It is -1 without
    // focus, so no field is highlighted then.
    const int selected = (Focused() && FField >= 0 && FField < editable.size()) ? editable[FField] : -1;
    const int th = c->TextHeight(QStringLiteral("Wg"));
    const int y = (Height() - th) / 2;
    for (int i = 0; i < fs.size(); ++i) {
        const int w = c->TextWidth(fs[i].Text);
        if (i == selected && !grey) {
            c->Brush().SetColor(clHighlight);
            c->FillRect(Rect(x, y, x + w, y + th));
            c->Font().SetColor(clHighlightText);
        } else {
            c->Font().SetColor(grey ? clGrayText : Font()->Color());
        }
        c->TextOut(x, y, fs[i].Text);
        x += w;
    }
    TRect b = ButtonRect();
    if (FKind == dtkTime || FDateMode == dmUpDown) {
        TRect up = b, down = b;
        up.Bottom = b.Top + b.Height() / 2;
        // The lower half begins where the upper one ends, so an odd height leaves no gap between
        // the buttons.
        down.Top = up.Bottom;
        c->DrawFrameControl(up, DFC_SCROLL, DFCS_SCROLLUP);
        c->DrawFrameControl(down, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else {
        c->DrawFrameControl(b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (FPopup ? unsigned(DFCS_PUSHED) : 0u));
    }
}

// -- input -------------------------------------------------------------------

void TDateTimePicker::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TDateTimePicker::WMKillFocus(TMessage& M) {
    TCustomControl::WMKillFocus(M);
    // Digits already applied stay in the value, but a year that was only partly typed is lost.
    FTyped.clear();
    Invalidate();
}

void TDateTimePicker::WMLButtonDown(TMessage& M) {
    const TPoint p(GetXLParam(M.LParam), GetYLParam(M.LParam));
    if (CanFocus() && !Focused()) SetFocus();
    // The up and down buttons act on the selected field, so there has to be one before they are
    // tested.
    if (FField < 0) SetSelectedField(0);
    if (CheckboxRect().Contains(p)) {
        SetChecked(!FChecked);
        Notify(DTN_DATETIMECHANGE);
    } else if (ButtonRect().Contains(p)) {
        if (FKind == dtkTime || FDateMode == dmUpDown) {
            // The upper half steps up and the lower half down. With the check box off there is no
            // value to change, and the click does nothing.
            if (!FShowCheckbox || FChecked) StepField(FField, p.Y < ButtonRect().Top + ButtonRect().Height() / 2 ? 1 : -1);
        } else if (FPopup) {
            CloseUp(false);
        } else {
            DropDown();
        }
    } else {
        // The field under the mouse becomes the selected one.
        TCanvas* c = Canvas();
        c->Font().Assign(*Font());
        int x = FShowCheckbox ? CheckboxRect().Right + 3 : kBorder + 2;
        const QList<Field> fs = Fields();
        int editableIndex = -1;
        for (int i = 0; i < fs.size(); ++i) {
            if (fs[i].Kind != fkLiteral) ++editableIndex;
            const int w = c->TextWidth(fs[i].Text);
            // The first field whose right edge lies beyond the mouse is the one hit. A literal or
            // the space after the last field leaves the selection as it was.
            if (p.X < x + w) {
                if (fs[i].Kind != fkLiteral) SetSelectedField(editableIndex);
                break;
            }
            x += w;
        }
    }
    TCustomControl::WMLButtonDown(M);
}

void TDateTimePicker::KeyDown(unsigned& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // A zero key means the inherited handler has already used it up.
    if (Key == 0) return;
    FFieldCompleted = false;
    // Enter takes the calendar's date and Escape leaves the value alone; every other key is passed
    // on. The key is then cleared in all cases, so the fields do not move behind the open
    // calendar.
    if (FPopup) {
        // While dropped down the calendar has the keys.
        if (Key == VK_ESCAPE) CloseUp(false);
        else if (Key == VK_RETURN) CloseUp(true);
        else FCalendar->Perform(WM_KEYDOWN, Key, 0);
        Key = 0;
        return;
    }
    if (FField < 0) SetSelectedField(0);
    const bool alt = Shift & ssAlt;
    switch (Key) {
    case VK_F4: DropDown(); break;
    // Left and right wrap around the ends: left from the first field goes to the last.
    case VK_LEFT: SetSelectedField(FField > 0 ? FField - 1 : FieldCount() - 1); break;
    case VK_RIGHT: SetSelectedField(FField + 1 < FieldCount() ? FField + 1 : 0); break;
    case VK_HOME: SetSelectedField(0); break;
    case VK_END: SetSelectedField(FieldCount() - 1); break;
    case VK_UP:
    case VK_DOWN:
        if (alt && Key == VK_DOWN) {
            DropDown();
            break;
        }
        if (!FShowCheckbox || FChecked) StepField(FField, Key == VK_UP ? 1 : -1);
        // A step changes the number in the field, so digits typed before it must not be continued.
        FTyped.clear();
        break;
    default: return;
    }
    Key = 0;
}

void TDateTimePicker::KeyPress(QChar& Key) {
    FFieldCompleted = false;
    TCustomControl::KeyPress(Key);
    if (Key.isNull()) return;
    if (Key == QLatin1Char(' ') && FShowCheckbox) {
        SetChecked(!FChecked);
        Notify(DTN_DATETIMECHANGE);
        Key = QChar();
        return;
    }
    // Other characters keep their value for the caller. Digits are ignored as well while the check
    // box is off.
    if (!Key.isDigit() || (FShowCheckbox && !FChecked)) return;
    if (FField < 0) SetSelectedField(0);
    const QList<int> editable = EditableFields();
    if (FField >= editable.size()) return;
    const Field f = Fields()[editable[FField]];
    // Digits gather in the field until it is full or no further digit could
    // fit; each one that gives a valid value takes effect at once.
    FTyped += Key;
    const int value = FTyped.toInt();
    const int width = f.Kind == fkYear ? f.Width : 2;
    // 59 serves minutes and seconds; the other numeric fields replace it below.
    int max = 59;
    switch (f.Kind) {
    case fkDay: max = 31; break;
    case fkMonth: max = 12; break;
    case fkHour12: max = 12; break;
    case fkHour24: max = 23; break;
    case fkYear: max = f.Width == 4 ? 9999 : 99; break;
    default: break;
    }
    // A year waits for all its digits, or typing 2024 would first jump to year 2. Other fields
    // apply each digit; in a month, 1 sets January, and a following 3 makes 13, which is refused
    // and leaves January.
    if (f.Kind != fkYear || FTyped.size() == width) SetFieldValue(FField, value);
    // The second test ends a field early: a month of 2 is complete because 20 exceeds 12, while 1
    // waits since 10 still fits.
    if (FTyped.size() >= width || value * 10 > max) {
        FTyped.clear();
        // Stays set while OnUserInput runs and until the next key arrives.
        FFieldCompleted = true;
    }
    if (OnUserInput) OnUserInput(this);
    Key = QChar();
}
