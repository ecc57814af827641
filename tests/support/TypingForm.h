#pragma once
// A form of the class library as the keyboard tests type into it: an edit,
// and below it a combo box (a drop-down list) of the thirty items of
// NatoItems, which picks an item by the first letter typed. Made modeless,
// not yet shown.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "support/NatoItems.h"

#include <memory>

struct TTypingForm {
    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
    TComboBox* Combo = nullptr;
};

inline TTypingForm MakeTypingForm(const QString& caption, const TRect& bounds) {
    TTypingForm t;
    t.Form.reset(NewObject<TForm>(nullptr));
    t.Form->SetCaption(caption);
    t.Form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    t.Edit = NewObject<TEdit>(t.Form.get());
    t.Edit->SetParent(t.Form.get());
    t.Edit->SetBounds(20, 20, 160, 21);
    t.Combo = NewObject<TComboBox>(t.Form.get());
    t.Combo->SetParent(t.Form.get());
    t.Combo->SetBounds(20, 70, 160, 21);
    t.Combo->SetStyle(csDropDownList);
    for (const QString& s : NatoItems()) t.Combo->Items()->Add(s);
    t.Combo->SetItemIndex(0);
    return t;
}
