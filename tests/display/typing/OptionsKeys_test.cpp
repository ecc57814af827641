// The options dialog's languages chosen by the keyboard alone on a real X
// server (XTest): a language slot is reached by Tab and Enter or Space asks
// the question its click asks, on the first page and on the second. And the
// focus seen on the screen: every Tab stop of the options dialog, of the
// CANopen SDO and PDO editors, the open-project dialog and the M-Bus
// network dialog looks different while it has the focus.
#include "display/typing/TypingKit.h"

#include "app/LbButton.h"
#include "app/UOpenConf.h"
#include "app/UKalmetoreFirmWare.h"
#include "app/USoftOptions.h"
#include "editors/USet_PDO_Access.h"
#include "editors/USet_SDO_Client_Access.h"
#include "editors/USet_SDO_Server_Access.h"
#include "gridpack/pagecontrol/ExPageControl.h"
#include "mbus/UMeter_Bus.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TabControls.h"
#include "platform/core/Files.h"
#include "platform/graphics/Graphics.h"
#include "project/OpenProject.h"

namespace {

// Seven languages: six on the first page, "Polski" alone on the second.
const char* const Languages[] = {"Cesky", "Deutsch", "English", "Espanol", "Francais", "Italiano", "Polski"};

// A flag of three upright stripes, written as a BMP file.
void Write_Flag(const QString& path, TColor left, TColor middle, TColor right)
{
    TBitmap bmp;
    bmp.SetSize(48, 48);
    int x = 0;
    for (TColor c : {left, middle, right}) {
        bmp.Canvas()->Brush().SetColor(c);
        bmp.Canvas()->FillRect(Rect(x, 0, x + 16, 48));
        x += 16;
    }
    WriteFileWhole(path, bmp.SaveToBytes());
}

// Where a control stands on the screen, its whole window.
QRect Screen_Rect(TControl* c)
{
    const TPoint at = c->Parent() ? c->Parent()->ClientToScreen(Point(c->Left(), c->Top())) : c->ClientToScreen(Point(0, 0));
    return QRect(at.X, at.Y, c->Width(), c->Height());
}

// The part of the screen a Tab stop marks its focus in: a tab control's
// selected tab (its page shows the focus of the controls on it), any other
// control's window.
QRect Mark_Rect(TWinControl* c)
{
    if (auto* tabs = dynamic_cast<TCustomTabControl*>(c)) {
        TRect r = tabs->TabRect(tabs->TabIndex());
        InflateRect(r, 2, 2);
        const TPoint at = tabs->ClientToScreen(Point(r.Left, r.Top));
        return QRect(at.X, at.Y, r.Width(), r.Height());
    }
    return Screen_Rect(c);
}

std::string Name_Of(TWinControl* c)
{
    if (!c)
        return "none";
    return (c->Name().isEmpty() ? c->ClassName() : c->Name()).toStdString();
}

// The options dialog and the other dialogs of the walk on a project of
// their own, the program folder's LANGUAGE folder holding the seven
// languages, each with its own flag and its own text 42.
class OptionsKeys : public TypingTest {
protected:
    void SetUp() override
    {
        TypingTest::SetUp();
        Enable_Internet = 0;
        Enable_Update = 0;
        Start_Program_With_Project(6);
        int shade = 0;
        for (const char* n : Languages) {
            const QString name = QString::fromLatin1(n);
            WriteFileWhole(PathJoin(Dir_Language, name + QStringLiteral(".lng")),
                           "STR 42 = [" + name.toLatin1() + "]\r\n");
            Write_Flag(PathJoin(Dir_Language, name + QStringLiteral(".bmp")), RGB(30 * shade, 90, 160), clWhite,
                       RGB(200, 20 * shade, 40));
            ++shade;
        }
        // The pointer away from every window: no control shows a hover.
        Typer.MoveTo(1275, 1019);
    }
    void TearDown() override
    {
        TypingTest::TearDown();
        FKalmetoreFirmWare = nullptr;
        FSoftOptions = nullptr;
        FSet_SDO_Server_Access = nullptr;
        FSet_SDO_Client_Access = nullptr;
        FSet_PDO_Access = nullptr;
        FMeter_Bus = nullptr;
        Load_Default_Texts();
        Language = QStringLiteral("English");
        Set_Program_Start_Folder(QString());
        Dir_Project.clear();
        Set_Files();
        Model_Code = 9;
        Set_Model_Texts();
    }

    // Whether the focused control stands over `c` (a control on a page:
    // the focus is on something of its own, not on a page that holds it).
    static bool Focus_Covers(TControl* c)
    {
        TWinControl* f = FocusedControl();
        if (!f || dynamic_cast<TCustomForm*>(f) || f->ContainsControl(c))
            return false;
        return Screen_Rect(f).contains(Screen_Rect(c).center());
    }
    // Tabs until the focus stands on the name of slot `slot` (1 to 6);
    // `walk` names the stops passed.
    bool TabToSlot(TFSoftOptions* d, int slot, std::string& walk)
    {
        for (int i = 0; i < 24; ++i) {
            if (Focus_Covers(d->L_L[slot - 1]))
                return true;
            walk += Name_Of(FocusedControl()) + " ";
            Tap(XK_Tab);
        }
        return false;
    }
    bool TabTo(TWinControl* c, int most = 24)
    {
        for (int i = 0; i < most && !c->Focused(); ++i)
            Tap(XK_Tab);
        return c->Focused();
    }

    struct TStop {
        TWinControl* Control;
        int Differing; // pixels of its mark rectangle, focused against not
    };
    // One round of Tab stops from the focused one (at most `most`), each
    // judged by the pixels where it stands: with the focus, then once Tab
    // took it away.
    QList<TStop> Walk_Marks(int most = 60)
    {
        QList<TStop> stops;
        TWinControl* first = FocusedControl();
        for (int i = 0; i < most; ++i) {
            TWinControl* c = FocusedControl();
            if (!c)
                break;
            const QRect r = Mark_Rect(c);
            ScreenReadBack::Settle(100);
            const QImage focused = ScreenReadBack::GrabScreenRect(r).convertToFormat(QImage::Format_RGB32);
            Tap(XK_Tab);
            ScreenReadBack::Settle(100);
            const QImage left = ScreenReadBack::GrabScreenRect(r).convertToFormat(QImage::Format_RGB32);
            const int n = ScreenReadBack::Differing(focused, left);
            if (n == 0)
                ScreenReadBack::Keep(focused, QStringLiteral("options_keys"),
                                     QString::fromStdString("no_mark_" + Name_Of(c)));
            stops << TStop{c, n};
            if (FocusedControl() == first)
                break;
        }
        return stops;
    }
};

} // namespace

// A slot of either page reached by Tab and pressed with Space or Enter asks
// text 54 as its click does: No keeps the language, Yes changes the texts at
// once while the stored language waits for OK.
TEST_F(OptionsKeys, ALanguageIsChosenByKeysOnEitherPage)
{
    const struct {
        int Page, Slot;
        const char* Name;
        unsigned long Key;
        int Answer;
    } cases[] = {
        {1, 2, "Deutsch", XK_space, mrNo},
        {1, 5, "Francais", XK_Return, mrYes},
        {2, 1, "Polski", XK_space, mrYes},
        {2, 1, "Polski", XK_Return, mrNo},
    };
    TFSoftOptions* d = Make<TFSoftOptions>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " on page " + std::to_string(c.Page) +
                     (c.Key == XK_space ? " by Space" : " by Enter"));
        const QString name = QString::fromLatin1(c.Name);
        Load_Default_Texts();
        d->Set_Lang();
        d->SetModalResult(mrNone);
        ShowForm(d);
        if (c.Page == 2) {
            ASSERT_TRUE(TabTo(d->Btn_Next)) << "focus on " << Name_Of(FocusedControl());
            Tap(XK_space);
            ASSERT_EQ(d->Show_Page, 2);
        }
        ASSERT_EQ(d->L_L[c.Slot - 1]->Caption(), name);
        std::string walk;
        ASSERT_TRUE(TabToSlot(d, c.Slot, walk)) << "Tab went " << walk;
        const QString question = Text_Of(54) + QStringLiteral("English") + Text_Of(55) + name + Text_Of(56);
        Script.Shown.clear();
        Script.Answer(c.Answer);
        Tap(c.Key);
        EXPECT_EQ(MessageBoxTexts(Script).join('|').toStdString(), question.toStdString());
        if (c.Answer == mrYes) {
            EXPECT_EQ(d->Language_In_Use.toStdString(), c.Name);
            EXPECT_EQ(d->L_Sel_Lang->Caption().toStdString(), QStringLiteral("[%1]%1").arg(name).toStdString());
        } else {
            EXPECT_EQ(d->Language_In_Use.toStdString(), "English");
            EXPECT_EQ(d->L_Sel_Lang->Caption().toStdString(), "Selected Language : English");
        }
        EXPECT_EQ(Language.toStdString(), "English") << "only OK stores the language";
        EXPECT_EQ(d->ModalResult(), mrNone) << "the key did nothing but ask";
        d->Hide();
    }
}

// The mouse keeps its way in: a click on a slot's flag or on its name asks
// the same question, with the slots' Tab stops lying under both.
TEST_F(OptionsKeys, AClickOnAFlagOrANameStillAsks)
{
    TFSoftOptions* d = Make<TFSoftOptions>();
    ShowForm(d);
    const struct {
        const char* Where;
        TControl* Target;
        const char* Name;
    } cases[] = {{"flag", d->I_L[3], "Espanol"}, {"name", d->L_L[5], "Italiano"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Where);
        Script.Shown.clear();
        Script.Answer(mrNo);
        ClickIn(c.Target);
        EXPECT_EQ(MessageBoxTexts(Script).join('|').toStdString(),
                  (Text_Of(54) + QStringLiteral("English") + Text_Of(55) + QString::fromLatin1(c.Name) + Text_Of(56))
                      .toStdString());
    }
    // Moving the pointer away leaves no hover behind for the next test.
    Typer.MoveTo(1275, 1019);
}

// Every Tab stop shows where the focus is: the pixels where it stands differ
// between focused and not (a page control: its selected tab; a list or a
// tree with nothing chosen: the place its keys start from). The options
// dialog's language slots are among its stops on both pages.
TEST_F(OptionsKeys, EveryTabStopShowsTheFocusOnTheScreen)
{
    const struct {
        const char* Name;
        std::function<TCustomForm*()> Open;
    } cases[] = {
        {"options, page 1", [this] { return Make<TFSoftOptions>(); }},
        {"options, page 2",
         [this] {
             TFSoftOptions* d = Make<TFSoftOptions>();
             d->OnShow = [d](TObject* s) {
                 d->FormShow(s);
                 d->Btn_NextClick(d->Btn_Next);
             };
             return d;
         }},
        {"SDO server", [this] { return Make<TFSet_SDO_Server_Access>(); }},
        {"SDO client", [this] { return Make<TFSet_SDO_Client_Access>(); }},
        {"PDO", [this] { return Make<TFSet_PDO_Access>(); }},
        // No project yet: the project list is empty.
        {"open project", [this] { return Make<TFOpenConf>(); }},
        // The tree holds its root, none selected; the page control is a stop.
        {"M-Bus network",
         [this] {
             Model_Code = 10;
             return Make<TFMeter_Bus>();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomForm* f = c.Open();
        ShowForm(f);
        if (!FocusedControl() || FocusedControl() == f)
            Tap(XK_Tab);
        const QList<TStop> stops = Walk_Marks();
        ASSERT_GE(stops.size(), 3);
        std::string walk;
        for (const TStop& s : stops) {
            walk += Name_Of(s.Control) + " ";
            EXPECT_GE(s.Differing, 8) << Name_Of(s.Control) << " shows no focus";
        }
        if (auto* d = dynamic_cast<TFSoftOptions*>(f))
            for (int k = 0; k < Lang_Slots; ++k) {
                if (!d->L_L[k]->Visible())
                    continue;
                const QPoint name = Screen_Rect(d->L_L[k]).center();
                EXPECT_TRUE(std::any_of(stops.begin(), stops.end(),
                                        [&](const TStop& s) {
                                            return !s.Control->ContainsControl(d->L_L[k]) &&
                                                   Screen_Rect(s.Control).contains(name);
                                        }))
                    << "slot " << k + 1 << " is no Tab stop; Tab went " << walk;
            }
        f->Hide();
    }
}
