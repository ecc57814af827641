// Every caption of the general-parameters window shows its whole text, in
// every model's dialog: the text, measured through the canvas in the
// caption's own font, fits the label (all its lines within the label's
// height) or the check box's caption area, and no other control of the group
// covers the caption or runs into it.
#include "ParGenFormKit.h"
#include "app/LbButton.h"
#include "app/UComon.h"
#include "app/ULanguage.h"
#include "app/UParGen.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ProgramFonts.h"
#include "support/ToolkitApp.h"
#include "support/ToolkitTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

namespace {

class CaptionFit : public ParGenFormKit {
protected:
    void SetUp() override
    {
        ParGenFormKit::SetUp(); // no ParGen.xml: the defaults
        Measure.SetSize(1, 1);
    }
    // The dialog of a model as the program creates and shows it.
    void Open(int model)
    {
        Create(model);
        Form->FormShow(nullptr);
    }

    // The size the text takes in the control's font: within `width` for a
    // word-wrapping label, on one line otherwise.
    TRect Text_Rect(TControl* c, const QString& text, int width, unsigned flags)
    {
        TCanvas* canvas = Measure.Canvas();
        canvas->Font().Assign(*c->Font());
        TRect r = Rect(0, 0, width, 0);
        canvas->DrawText(text, r, flags | DT_CALCRECT);
        return r;
    }

    // The right edge of the group's rightmost edit or list.
    static int Inputs_Right(TGroupBox* box)
    {
        int right = 0;
        for (int i = 0; i < box->ControlCount(); ++i) {
            TControl* c = box->Controls(i);
            if (c->Visible() && (dynamic_cast<TCustomEdit*>(c) || dynamic_cast<TCustomComboBox*>(c)))
                right = std::max(right, c->Left() + c->Width());
        }
        return right;
    }

    // What hides part of a caption of the shown groups, one line per fault.
    QStringList Caption_Faults()
    {
        QStringList faults;
        for (const TGroupBoxInfo& g : Group_Boxes()) {
            TGroupBox* box = Form->GB(g.Box);
            if (!box->Visible())
                continue;
            for (int i = 0; i < box->ControlCount(); ++i) {
                TControl* c = box->Controls(i);
                if (!c->Visible() || c->Caption().isEmpty())
                    continue;
                const QString where = QStringLiteral("model %1 %2 \"%3\": ").arg(Model_Code).arg(c->Name(), c->Caption());
                if (auto* l = dynamic_cast<TCustomLabel*>(c)) {
                    unsigned flags = DT_EXPANDTABS | (l->WordWrap() ? DT_WORDBREAK : DT_SINGLELINE);
                    if (!l->ShowAccelChar())
                        flags |= DT_NOPREFIX;
                    const TRect t = Text_Rect(c, c->Caption(), c->Width(), flags);
                    if (t.Width() > c->Width() || t.Height() > c->Height())
                        faults << where + QStringLiteral("needs %1 x %2, has %3 x %4")
                                              .arg(t.Width()).arg(t.Height()).arg(c->Width()).arg(c->Height());
                } else if (auto* x = dynamic_cast<TCustomCheckBox*>(c)) {
                    const TRect area = x->CaptionArea();
                    const TRect t = Text_Rect(c, c->Caption(), area.Width(), DT_SINGLELINE);
                    if (t.Width() > area.Width() || t.Height() > area.Height())
                        faults << where + QStringLiteral("needs %1 x %2, has %3 x %4")
                                              .arg(t.Width()).arg(t.Height()).arg(area.Width()).arg(area.Height());
                } else {
                    continue;
                }
                // Inside the group, no further right than its inputs reach.
                const TRect b = c->BoundsRect();
                if (b.Left < 0 || b.Right > Inputs_Right(box) || b.Bottom > box->Height())
                    faults << where + QStringLiteral("outside its group");
                for (int k = 0; k < box->ControlCount(); ++k) {
                    TControl* other = box->Controls(k);
                    TRect common;
                    if (other != c && other->Visible() && IntersectRect(common, b, other->BoundsRect()))
                        faults << where + QStringLiteral("meets ") + other->Name();
                }
            }
        }
        return faults;
    }

    // The faces the program shows the dialog in: at its start it maps the
    // names its forms ask for ("Verdana" here) to installed faces of the
    // same proportions, whatever the machine's default face is (Noto Sans
    // where a KDE desktop brought it). The test program's toolkit maps
    // nothing, so without this the captions would be laid out and measured
    // in the machine's default instead.
    TProgramFonts Fonts;
    TBitmap Measure;
};

} // namespace

TEST_F(CaptionFit, EveryCaptionOfEveryModelShowsItsWholeText)
{
    for (int model : All_Model_Codes()) {
        Open(model);
        int shown = 0;
        for (const TGroupBoxInfo& g : Group_Boxes())
            shown += Form->GB(g.Box)->Visible();
        ASSERT_GE(shown, 2) << model;
        const QStringList faults = Caption_Faults();
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join('\n'));
    }
}

// The node-state caption is two lines, texts 731 and 732, above its edit:
// each reads whole and the second stands below the first. The dialog is
// rendered to a PNG file in the build folder.
TEST_F(CaptionFit, TheNodeStateCaptionReadsBothTextsWhole)
{
    for (int model : {10, 1010}) {
        Open(model);
        auto* first = Form->Control_As<TLabel>("L_MBus_NS1");
        auto* second = Form->Control_As<TLabel>("L_MBus_NS2");
        TControl* edit = Form->Control("E_NSE_MBus");
        ASSERT_TRUE(first && second && edit);
        ASSERT_TRUE(Form->GB(TParGenBox::MBus)->Visible());
        EXPECT_EQ(first->Caption(), Text_Of(731));
        EXPECT_EQ(second->Caption(), Text_Of(732));
        EXPECT_EQ(first->Caption(), "Node State value when slave device is not ");
        for (TLabel* l : {first, second}) {
            const TRect one = Text_Rect(l, l->Caption(), l->Width(), DT_SINGLELINE);
            EXPECT_LE(one.Width(), l->Width()) << model << " " << qPrintable(l->Caption());
            EXPECT_LE(one.Height(), l->Height()) << model << " " << qPrintable(l->Caption());
        }
        EXPECT_LE(first->Top() + first->Height(), second->Top()) << model;
        EXPECT_LE(second->Top() + second->Height(), edit->Top()) << model;
    }
    // For a person to look at.
    RenderFormToPng(Form, QString(KAL_BUILD_DIR) + "/pargen_dialog_model1010.png");
}

// A language file's caption longer than its room beside the input wraps
// inside that room onto a second line, which the row's height holds, and a
// language change sizes the captions again.
TEST_F(CaptionFit, ALongerLanguageTextWrapsInsideItsRoom)
{
    Open(9);
    TControl* label = Form->Control("L_J1939_TimeOut");
    TControl* edit = Form->Control("E_TO_J1939");
    const int oneLine = label->Height();
    Texts[369] = QStringLiteral("Zeitüberschreitung der Daten (s)");
    Texts[368] = QStringLiteral("Bitrate");
    Form->Set_Lang();
    ASSERT_GT(Text_Rect(label, Texts[369], 10000, DT_SINGLELINE).Width(), edit->Left() - label->Left())
        << "the text must be longer than the room for this test";
    EXPECT_GT(label->Height(), oneLine);
    EXPECT_LE(label->Left() + label->Width(), edit->Left());
    const QStringList faults = Caption_Faults();
    EXPECT_TRUE(faults.isEmpty()) << qPrintable(faults.join('\n'));

    Load_Default_Texts();
    Form->Set_Lang();
    EXPECT_EQ(label->Height(), oneLine);
}
