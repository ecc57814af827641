#pragma once
// How the rows of a whole-row-selecting tree view look in a picture of its
// client area: the selected row carries the selection colour from edge to
// edge, its text readable on it; every other row, and the room below the
// last one, shows no selection colour at all. Shared by the dialog's
// headless paint test and its test on a real X server.
#include "platform/controls/Messages.h"
#include "platform/controls/TreeView.h"
#include "platform/graphics/Graphics.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace TreeRowLook {

// The body of a network file: node 1 "TST" with 18 variables, then two
// nodes without any.
inline QString Network() {
    QString vars;
    for (int j = 1; j <= 18; ++j)
        vars += QStringLiteral("<Variabile Enable=\"1\" Desc=\"V%1\" Type=\"0\" Fun_Field=\"0\" Dim=\"0\"/>").arg(j);
    auto node = [](int id, const char* desc) {
        return QStringLiteral("<Nodo Enable_Node=\"1\" Descrizione=\"%1\" Node_ID_Type=\"0\" ID_Primary=\"%2\" "
                              "MBus_Type=\"1\">").arg(QLatin1String(desc)).arg(id);
    };
    return node(1, "TST") + vars + "</Nodo>" + node(2, "SOLO") + "</Nodo>" + node(3, "LAST") + "</Nodo>";
}

// What the user does, step by step: a click on top-level node `Click`
// (-1: none) or the arrow key `Key`, and the row then selected. A node with
// variables, one without, back up to the first, Right opening it and Down
// onto its first variable.
struct TStep {
    const char* Name;
    int Click;
    unsigned Key;
    const char* Selected;
};
inline const TStep Steps[] = {
    {"node_with_variables_clicked", 0, 0, "ID 1 - TST"},
    {"node_without_clicked", 1, 0, "ID 2 - SOLO"},
    {"up_to_node_with_variables", -1, VK_UP, "ID 1 - TST"},
    {"right_opens_it", -1, VK_RIGHT, "ID 1 - TST"},
    {"down_onto_first_variable", -1, VK_DOWN, "VAR - V1"},
};

inline QRgb Rgb(TColor c) { return ColorToQColor(ColorToRGB(c)).rgb() & 0xFFFFFF; }

// What is wrong with the rows in `client` (the tree's client area, pixel
// (0, 0) its top-left); empty when every row looks right. `selection` is the
// colour a selected row is filled with, `selectionText` its text colour.
inline QStringList Faults(const QImage& client, TTreeView* tw, TColor selection, TColor selectionText) {
    QStringList faults;
    const QImage img = client.convertToFormat(QImage::Format_RGB32);
    const QRgb sel = Rgb(selection), ink = Rgb(selectionText);
    auto px = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    // Counts over a rectangle: pixels of the selection colour, pixels nearer
    // the selection's text colour than the selection colour, all pixels.
    struct Count { int Sel = 0, Ink = 0, All = 0; };
    auto count = [&](int l, int t, int r, int b) {
        Count c;
        for (int y = std::max(t, 0); y < std::min(b, img.height()); ++y)
            for (int x = std::max(l, 0); x < std::min(r, img.width()); ++x) {
                const QRgb p = px(x, y);
                ++c.All;
                if (p == sel) ++c.Sel;
                else if (near(p, ink) < near(p, sel)) ++c.Ink;
            }
        return c;
    };

    const int w = std::min(tw->ClientWidth(), img.width());
    const int h = tw->ItemHeight();
    int bottom = 0;
    for (TTreeNode* n = tw->TopItem() ? tw->TopItem() : tw->Items()->GetFirstNode(); n; n = n->GetNextVisible()) {
        const TRect text = n->DisplayRect(true);
        if (text.IsEmpty() || text.Top >= img.height()) break;
        const int y = text.Top;
        bottom = y + h;
        const QString name = "row \"" + n->Text() + "\"";
        if (n != tw->Selected()) {
            const Count c = count(0, y, w, y + h);
            if (c.Sel) faults << QStringLiteral("%1 is not selected but shows the selection colour in %2 pixels")
                                     .arg(name).arg(c.Sel);
            continue;
        }
        // Inside the focus frame (one pixel round the row).
        const int t = y + 1, b = y + h - 1;
        const Count before = count(1, t, text.Left, b);
        if (before.Sel * 2 < before.All)
            faults << QStringLiteral("%1: left of its text only %2 of %3 pixels have the selection colour")
                          .arg(name).arg(before.Sel).arg(before.All);
        const Count on = count(text.Left, t, text.Right, b);
        if (on.Sel * 2 < on.All)
            faults << QStringLiteral("%1: behind its text only %2 of %3 pixels have the selection colour")
                          .arg(name).arg(on.Sel).arg(on.All);
        if (on.Ink < 5)
            faults << QStringLiteral("%1: its text does not show on the selection (%2 pixels of text)")
                          .arg(name).arg(on.Ink);
        const Count after = count(text.Right, t, w - 1, b);
        if (after.Sel != after.All)
            faults << QStringLiteral("%1: right of its text %2 of %3 pixels lack the selection colour")
                          .arg(name).arg(after.All - after.Sel).arg(after.All);
    }
    const Count below = count(0, bottom, w, img.height());
    if (below.Sel) faults << QStringLiteral("below the rows %1 pixels show the selection colour").arg(below.Sel);
    return faults;
}

}  // namespace TreeRowLook
