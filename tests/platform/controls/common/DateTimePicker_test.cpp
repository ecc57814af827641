/*
 * Drives a date and time picker and its month calendar through code, keys, mouse clicks and
 * platform messages, and checks the value, the shown text and the events that follow. The picker
 * tests share a fixture that puts one focused picker on a shown form and collects its change
 * events in a log, so a test can tell a refused input from an accepted one by the missing entry.
 * Input goes to the focused control, so a test selects a field first and then sends keys. The two
 * calendar tests work without that fixture, and the monitor test swaps in its own screen layout
 * while it runs.
 */
#include "Std2Kit.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Monitors.h"
#include "platform/controls/PopupPlacement.h"

#include <QImage>

class DateTimePickerTest : public Std2Test {
protected:
    // The value is set before OnChange is hooked up, so Log starts without an entry for it. Focus
    // comes last, after Show, because the tests send their keys to whichever control has it.
    void SetUp() override {
        Std2Test::SetUp();
        DTP = new TDateTimePicker(Form);
        DTP->SetParent(Form);
        DTP->SetBounds(10, 10, 200, 22);
        DTP->SetFormat("dd/MM/yyyy");
        DTP->SetDateTime(EncodeDate(2024, 2, 27) + EncodeTime(10, 30, 0, 0));
        DTP->OnChange = [this](TObject*) { Log << "Change:" + DTP->DisplayText(); };
        Form->Show();
        DTP->SetFocus();
    }
    TDateTimePicker* DTP = nullptr;
};

TEST_F(DateTimePickerTest, ValuesOutsideTheLimitsRaiseInCode) {
    // This limit is midnight at the start of 1 March, well above the 27 February now held; both
    // limits must admit the held value or the setters themselves would throw.
    DTP->SetMaxDate(EncodeDate(2024, 3, 1));
    DTP->SetMinDate(EncodeDate(2024, 1, 1));
    // Kept to prove that a refused assignment leaves the date and the time of day as they were.
    const TDateTime before = DTP->DateTime();
    try {
        DTP->SetDate(EncodeDate(2024, 3, 2));
        FAIL() << "no error";
    } catch (const EDateTimeError& e) {
        EXPECT_TRUE(e.Message().startsWith("Date exceeds maximum of 01/03/2024")) << e.Message().toStdString();
    }
    EXPECT_THROW(DTP->SetDateTime(EncodeDate(2023, 12, 31)), EDateTimeError);
    EXPECT_EQ(DTP->DateTime(), before);
    // A limit that would shut out the value now held is refused too.
    EXPECT_THROW(DTP->SetMaxDate(EncodeDate(2024, 2, 1)), EDateTimeError);
    EXPECT_THROW(DTP->SetMinDate(EncodeDate(2024, 3, 5)), EDateTimeError);
    EXPECT_TRUE(Log.isEmpty()) << "changes in code are not announced";
}

TEST_F(DateTimePickerTest, KeysAndTypingStopAtTheLimits) {
    // The limit carries a late time of day on purpose: 28 February at 10:30 still fits under it,
    // while with a midnight limit the first key would already run into it.
    DTP->SetMaxDate(EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 59, 0));
    DTP->SetSelectedField(0);  // the day
    Input::KeyStroke(VK_UP);
    Input::KeyStroke(VK_UP);   // the 29th would be past the limit
    EXPECT_EQ(DTP->DisplayText(), "28/02/2024");
    DTP->SetSelectedField(2);  // the year
    // Typing four digits would give 2030, beyond the limit, so the shown year must stay 2024.
    for (QChar c : QString("2030")) Input::Char(c);
    EXPECT_EQ(DTP->DisplayText(), "28/02/2024");
    EXPECT_LE(DTP->DateTime(), DTP->MaxDate());
    DTP->SetSelectedField(1);  // the month
    Input::KeyStroke(VK_DOWN);
    EXPECT_EQ(DTP->DisplayText(), "28/01/2024");
    // Five inputs were aimed past or up to the limit, yet only the two that altered the value are
    // logged; a refused key fires no OnChange.
    EXPECT_EQ(Log, QStringList({"Change:28/02/2024", "Change:28/01/2024"}));
    // Onto the limit's own day the time of day stops at the limit's.
    DTP->SetMaxDate(0);
    DTP->SetDateTime(EncodeDate(2024, 2, 27) + EncodeTime(10, 30, 0, 0));
    // One day up from 27 February 10:30 would be 28 February 10:30, two and a half hours past this
    // limit, so the value lands on 08:00 exactly. The SetMaxDate(0) above lifted the earlier
    // limit; zero is accepted there although the held date is far later.
    DTP->SetMaxDate(EncodeDate(2024, 2, 28) + EncodeTime(8, 0, 0, 0));
    DTP->SetSelectedField(0);
    Input::KeyStroke(VK_UP);
    EXPECT_EQ(DTP->DateTime(), DTP->MaxDate());
}

TEST_F(DateTimePickerTest, UpDownModeStepsTheSelectedFieldInsteadOfOpeningTheCalendar) {
    DTP->SetDateMode(dmUpDown);
    DTP->SetMaxDate(EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 59, 0));
    DTP->SetSelectedField(0);  // the day
    const TRect b = DTP->ButtonRect();
    ASSERT_FALSE(b.IsEmpty());
    // Both points lie a couple of rows inside the button, one near its top for stepping up and one
    // near its bottom for stepping down.
    const int x = (b.Left + b.Right) / 2, upper = b.Top + 2, lower = b.Bottom - 3;
    Input::Click(DTP, x, upper);
    EXPECT_FALSE(DTP->DroppedDown());
    EXPECT_EQ(DTP->DisplayText(), "28/02/2024");
    Input::Click(DTP, x, upper);  // the limit holds
    EXPECT_EQ(DTP->DisplayText(), "28/02/2024");
    Input::Click(DTP, x, lower);
    Input::Click(DTP, x, lower);
    EXPECT_EQ(DTP->DisplayText(), "26/02/2024");
    // Four clicks, three entries: the second upward click met the limit and changed nothing.
    EXPECT_EQ(Log, QStringList({"Change:28/02/2024", "Change:27/02/2024", "Change:26/02/2024"}));
    // Back in the drop-down mode the same press opens the calendar.
    DTP->SetDateMode(dmComboBox);
    // The rectangle is asked for again after the mode switch, so the click does not depend on both
    // modes placing the button alike.
    const TRect combo = DTP->ButtonRect();
    Input::Click(DTP, (combo.Left + combo.Right) / 2, combo.Top + 2);
    EXPECT_TRUE(DTP->DroppedDown());
    EXPECT_EQ(DTP->DisplayText(), "26/02/2024");
}

TEST_F(DateTimePickerTest, TheCalendarCannotPickPastTheLimit) {
    // A limit at 23:59 leaves room for 3 March with the picker's own 10:30, so the kept time of
    // day can be told apart from the limit's.
    DTP->SetMaxDate(EncodeDate(2024, 3, 3) + EncodeTime(23, 59, 0, 0));
    QStringList events;
    DTP->OnDropDown = [&](TObject*) { events << "DropDown"; };
    DTP->OnCloseUp = [&](TObject*) { events << "CloseUp"; };
    Input::KeyStroke(VK_F4);
    ASSERT_TRUE(DTP->DroppedDown());
    TMonthCalendar* cal = DTP->MonthCalendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->Date(), EncodeDate(2024, 2, 27));
    // A day past the limit is not taken by a click.
    cal->ShowMonth(2024, 3);
    const TRect late = cal->DayRect(EncodeDate(2024, 3, 10));
    // An empty rectangle would send the click somewhere other than the late day, and the next
    // check would then prove nothing.
    ASSERT_FALSE(late.IsEmpty());
    Input::Click(cal, Mid(late).X, Mid(late).Y);
    EXPECT_TRUE(DTP->DroppedDown());
    // The keyboard stops at the limit; Enter takes the day.
    for (int i = 0; i < 3; ++i) Input::KeyStroke(VK_DOWN);  // three weeks on
    // From 27 February the first step down would reach 5 March and three would reach 19 March, so
    // the selection is held at 3 March before Enter takes it.
    Input::KeyStroke(VK_RETURN);
    EXPECT_FALSE(DTP->DroppedDown());
    EXPECT_EQ(DTP->Date(), EncodeDate(2024, 3, 3));
    EXPECT_EQ(DTP->Time(), EncodeTime(10, 30, 0, 0)) << "the time of day stays";
    EXPECT_EQ(DTP->MaxDate(), EncodeDate(2024, 3, 3) + EncodeTime(23, 59, 0, 0));
    // One pair only: the click on 10 March neither closed the calendar nor reopened it.
    EXPECT_EQ(events, QStringList({"DropDown", "CloseUp"}));
    // A click on an allowed day closes with it.
    Input::KeyStroke(VK_DOWN, ssAlt);
    // Asked for afresh after the second opening, so the pointer from the first one is not relied
    // on.
    cal = DTP->MonthCalendar();
    ASSERT_NE(cal, nullptr);
    const TRect first = cal->DayRect(EncodeDate(2024, 3, 1));
    Input::Click(cal, Mid(first).X, Mid(first).Y);
    EXPECT_FALSE(DTP->DroppedDown());
    EXPECT_EQ(DTP->Date(), EncodeDate(2024, 3, 1));
}

TEST_F(DateTimePickerTest, AnUncheckedBoxGreysTheValueAndReportsNone) {
    // Listens in on the change notification that is reflected back to the control, and records its
    // flags before the base class handles it.
    struct Watch : TDateTimePicker {
        using TDateTimePicker::TDateTimePicker;
        QList<std::uint32_t> Flags;
        void WndProc(TMessage& m) override {
            // The code is tested through the common NMHDR header first; only after that may LParam
            // be read as the longer NMDATETIMECHANGE.
            if (m.Msg == CN_NOTIFY && reinterpret_cast<NMHDR*>(m.LParam)->code == DTN_DATETIMECHANGE)
                Flags << reinterpret_cast<NMDATETIMECHANGE*>(m.LParam)->dwFlags;
            TDateTimePicker::WndProc(m);
        }
    };
    auto* w = new Watch(Form);
    w->SetParent(Form);
    w->SetBounds(10, 50, 200, 22);
    w->SetFormat("dd/MM/yyyy");
    w->SetShowCheckbox(true);
    // The darkest pixel of the value's text.
    auto darkest = [&] {
        // The picture covers the form's whole client area, so the picker's own rectangles are
        // shifted by its left edge of 10. Rows 52 to 69 stay inside the box that spans 50 to 71,
        // and the columns run between check box and button, keeping borders and glyphs out of the
        // measure.
        const QImage img = Form->RenderClient();
        int best = 255;
        for (int y = 52; y < 70; ++y)
            for (int x = 10 + w->CheckboxRect().Right + 4; x < 10 + w->ButtonRect().Left - 2; ++x)
                best = std::min(best, qGray(img.pixel(x, y)));
        return best;
    };
    // Measured while the box is still checked and the focus is still on the other picker.
    const int checked = darkest();
    w->SetFocus();
    Input::Char(' ');
    EXPECT_FALSE(w->Checked());
    const int unchecked = darkest();
    EXPECT_LT(checked, 60);
    EXPECT_GE(unchecked, 100) << "grey text is no darker than the grey text colour";
    // Keys do not change a value that is not there.
    const TDateTime v = w->DateTime();
    Input::KeyStroke(VK_UP);
    EXPECT_EQ(w->DateTime(), v);
    Input::Char(' ');
    // One flag for clearing the box and one for setting it again; the Up key in between would have
    // added a third had it changed anything.
    EXPECT_EQ(w->Flags, QList<std::uint32_t>({GDT_NONE, GDT_VALID}));
}

TEST_F(DateTimePickerTest, FormatsLayOutTheFields) {
    // One row per format: the settings to apply, the text expected for the same moment, and how
    // many fields can be selected in it.
    struct Case { QString format; TDateTimeKind kind; TDTDateFormat df; QString shown; int fields; };
    const TDateTime v = EncodeDate(2024, 2, 29) + EncodeTime(15, 4, 5, 0);
    const Case cases[] = {
        {"dd/MM/yyyy", dtkDate, dfShort, "29/02/2024", 3},
        {"d-M-yy", dtkDate, dfShort, "29-2-24", 3},
        {"ddd d MMM yyyy", dtkDate, dfShort, "Thu 29 Feb 2024", 4},
        {"'Day' dd", dtkDate, dfShort, "Day 29", 1},
        {"hh:mm tt", dtkTime, dfShort, "03:04 PM", 3},
        {"", dtkDate, dfShort, "29/02/2024", 3},  // the short date format of the settings
        {"", dtkDate, dfLong, "29 February 2024", 3},  // the long one, "dd mmmm yyyy"
        {"", dtkTime, dfShort, "15:04:05", 3},    // the long time format
    };
    // Quoted text is not a field, so 'Day' dd counts one, while the weekday and the AM/PM mark do
    // count: ddd d MMM yyyy has four and hh:mm tt has three.
    for (const Case& c : cases) {
        DTP->SetKind(c.kind);
        DTP->SetDateFormat(c.df);
        DTP->SetFormat(c.format);
        // Set again for each row, so no case leans on what the previous kind or format left
        // behind.
        DTP->SetDateTime(v);
        EXPECT_EQ(DTP->DisplayText(), c.shown) << c.format.toStdString();
        EXPECT_EQ(DTP->FieldCount(), c.fields) << c.format.toStdString();
    }
}

TEST_F(DateTimePickerTest, FieldsWrapInsideTheirRangeAndTakeTypedDigits) {
    DTP->SetDateTime(EncodeDate(2024, 1, 31));
    DTP->SetSelectedField(0);
    // 31 January steps to 1 January and not to 1 February: a field wraps without carrying into its
    // neighbour.
    Input::KeyStroke(VK_UP);
    EXPECT_EQ(DTP->DisplayText(), "01/01/2024") << "the day wraps inside its month";
    DTP->SetDateTime(EncodeDate(2024, 3, 31));
    DTP->SetSelectedField(1);
    // 31 March less a month would be 31 February, so the day drops to 29, the last one in the leap
    // year 2024.
    Input::KeyStroke(VK_DOWN);
    EXPECT_EQ(DTP->DisplayText(), "29/02/2024") << "the day shrinks to the month";
    DTP->SetSelectedField(0);
    // The first digit waits for a second one, because 1 can still become 10 to 19.
    Input::Char('1');
    Input::Char('7');
    EXPECT_EQ(DTP->DisplayText(), "17/02/2024");
    Input::Char('4');  // no day starts with 4 and goes on: taken at once
    EXPECT_EQ(DTP->DisplayText(), "04/02/2024");
    Input::KeyStroke(VK_RIGHT);
    EXPECT_EQ(DTP->SelectedField(), 1);
    Input::KeyStroke(VK_LEFT);
    // The first Left goes from field 1 to 0, the second from 0 round to 2, the last of three.
    Input::KeyStroke(VK_LEFT);
    EXPECT_EQ(DTP->SelectedField(), 2) << "moving left from the first wraps";
}

TEST(MonthCalendar, StyleBitsChangeTheSizeItNeeds) {
    // Made without an owner, so the test deletes it itself at the end.
    TForm* form = NewObject<TForm>(nullptr);
    auto* cal = new TMonthCalendar(form);
    cal->SetParent(form);
    const TRect plain = cal->GetMinReqRect();
    cal->SetCalendarStyle(cal->CalendarStyle() | MCS_WEEKNUMBERS);
    const TRect weeks = cal->GetMinReqRect();
    EXPECT_GT(weeks.Width(), plain.Width());
    EXPECT_EQ(weeks.Height(), plain.Height());
    // Dropping the today line must make the needed rectangle lower than it was with week numbers
    // alone.
    cal->SetCalendarStyle(cal->CalendarStyle() | MCS_NOTODAY | MCS_NOTODAYCIRCLE);
    EXPECT_FALSE(cal->ShowToday());
    EXPECT_FALSE(cal->ShowTodayCircle());
    EXPECT_LT(cal->GetMinReqRect().Height(), weeks.Height());
    // Six whole weeks fit in the rectangle it asks for.
    cal->SetBounds(0, 0, cal->GetMinReqRect().Width(), cal->GetMinReqRect().Height());
    // June 2024 begins on a Saturday and ends on a Sunday, so in weeks that start on Sunday its
    // last day stands alone in a sixth row.
    cal->SetDate(EncodeDate(2024, 6, 15));
    const TRect last = cal->DayRect(EncodeDate(2024, 6, 30));
    EXPECT_LE(last.Bottom, cal->Height());
    EXPECT_LE(last.Right, cal->Width());
    // DayAt must undo DayRect: the middle of a day's cell gives back that day.
    EXPECT_EQ(cal->DayAt((last.Left + last.Right) / 2, (last.Top + last.Bottom) / 2), EncodeDate(2024, 6, 30));
    delete form;
}

TEST(MonthCalendar, WeekNumbersFollowTheIsoRule) {
    struct Case { int y, m, d, week; };
    // An ISO week runs from Monday and belongs to the year that holds its Thursday. 3 January 2021
    // is a Sunday whose Thursday was 31 December 2020, hence week 53; 30 December 2024 is a Monday
    // whose Thursday is 2 January 2025, hence week 1.
    const Case cases[] = {{2021, 1, 3, 53}, {2021, 1, 4, 1}, {2024, 12, 30, 1}, {2026, 12, 31, 53}, {2024, 6, 15, 24}};
    for (const Case& c : cases) EXPECT_EQ(TMonthCalendar::WeekOfYear(EncodeDate(c.y, c.m, c.d)), c.week) << c.y << "-" << c.m << "-" << c.d;
}

TEST_F(DateTimePickerTest, ThePlatformMessagesReadAndSetTheValue) {
    SYSTEMTIME st;
    EXPECT_EQ(DTP->Perform(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), LRESULT(GDT_VALID));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 27);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wMinute, 30);
    EXPECT_EQ(st.wDayOfWeek, 2) << "a Tuesday, counted from Sunday";
    // Only day and hour are altered, so the 30 minutes read before survive into 08:30. wDayOfWeek
    // still says Tuesday although 1 February 2024 is a Thursday, and the message is accepted all
    // the same.
    st.wDay = 1;
    st.wHour = 8;
    EXPECT_EQ(DTP->Perform(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)), 1);
    EXPECT_EQ(DTP->DateTime(), EncodeDate(2024, 2, 1) + EncodeTime(8, 30, 0, 0));
    // No value needs the check box; a day that does not exist is refused.
    EXPECT_EQ(DTP->Perform(DTM_SETSYSTEMTIME, GDT_NONE, 0), 0);
    // The month is still 2, which makes this 30 February.
    st.wDay = 30;
    EXPECT_EQ(DTP->Perform(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)), 0);
    DTP->SetShowCheckbox(true);
    EXPECT_EQ(DTP->Perform(DTM_SETSYSTEMTIME, GDT_NONE, 0), 1);
    EXPECT_FALSE(DTP->Checked());
    EXPECT_EQ(DTP->Perform(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), LRESULT(GDT_NONE));
    EXPECT_TRUE(Log.isEmpty()) << "setting through messages is not announced";
    // The calendar's handle while dropped down, and its own size question.
    EXPECT_EQ(DTP->Perform(DTM_GETMONTHCAL), 0);
    DTP->SetChecked(true);
    DTP->DropDown();
    // The message hands out a window handle; FindControl turns it back into the control, which
    // must be the very calendar that MonthCalendar returns.
    const HWND h = HWND(DTP->Perform(DTM_GETMONTHCAL));
    ASSERT_NE(h, 0);
    TWinControl* cal = FindControl(h);
    ASSERT_EQ(cal, DTP->MonthCalendar());
    TRect r;
    cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r, DTP->MonthCalendar()->GetMinReqRect());
    DTP->CloseUp(false);
}

// The calendar opens under the picker, above it at the bottom of the
// picker's monitor, and whole on that monitor sideways.
TEST_F(DateTimePickerTest, TheCalendarOpensWholeOnThePickersMonitor) {
    // Puts the made-up monitors in place and clears them in its destructor, so they are gone even
    // when an ASSERT leaves the test early.
    struct TMonitorsScope {
        explicit TMonitorsScope(const std::vector<TMonitorArea>& m) { SetMonitorsForTest(m); }
        ~TMonitorsScope() { SetMonitorsForTest({}); }
    } monitors({{Rect(0, 0, 1500, 1000), Rect(0, 0, 1500, 960)}, {Rect(1500, 0, 3000, 1000), Rect(1500, 0, 3000, 960)}});
    // The form's client area starts at the screens' origin.
    Form->SetBounds(-100, 0, 3200, 1000);
    struct Case {
        const char* Name;
        int x, y;  // the picker on the screen
        // The edges expected of the calendar: its right edge at the monitor's instead of its left
        // at the picker's, and above the picker instead of below.
        bool RightAligned, Above;
    };
    const Case cases[] = {
        {"inside", 400, 300, false, false},
        {"past the right edge of the second monitor", 2900, 300, true, false},
        {"at the bottom, past the right edge", 2900, 900, true, true},
        {"past the left edge", -60, 300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DTP->SetBounds(c.x + 100, c.y, 200, 22);
        DTP->SetFocus();
        Input::KeyStroke(VK_F4);
        ASSERT_TRUE(DTP->DroppedDown());
        TCustomForm* popup = GetParentForm(DTP->MonthCalendar());
        ASSERT_NE(popup, nullptr);
        // At x 2900 the picker itself reaches 3100, so the calendar is pushed back to end at 3000;
        // at -60 it starts at 0. At y 900 only 38 rows remain between the picker's bottom at 922
        // and the work area's end at 960, so it opens upwards and ends at 900.
        const TRect r = popup->BoundsRect();
        if (c.RightAligned) EXPECT_EQ(r.Right, 3000);
        else EXPECT_EQ(r.Left, std::max(c.x, 0));
        if (c.Above) EXPECT_EQ(r.Bottom, c.y);
        else EXPECT_EQ(r.Top, c.y + 22);
        EXPECT_EQ(PopupAnchorOf(popup), Bounds(c.x, c.y, 200, 22)) << "the calendar's control";
        // Closed before the next pass, which needs F4 to open the calendar again at the picker's
        // new place.
        DTP->CloseUp(false);
    }
}
