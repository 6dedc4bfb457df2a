#pragma once

#include <QBoxLayout>
#include <QList>
#include <QMenuBar>
#include <vector>

namespace kamiba {

// Keeps every top-level menu of a window one click away: the items that do not fit into the width of
// the menu bar go onto further rows below it, in their order, instead of behind Qt's ">>" button. A
// narrow editor (it takes the memo's width) thus grows a second row of menus; its width, which a memo
// takes over, stays the memo's.
class MenuRows {
public:
    // bar holds the top-level items; further rows go into layout (at its top), which lies below it.
    MenuRows(QMenuBar& bar, QBoxLayout& layout);

    // Spreads the items over as many rows as a window this wide needs.
    void Fit(int width);
    // The narrowest window whose rows show each visible item whole: the widest item on a row of its own.
    int MinimumWidth() const;
    // The rows in order, the menu bar first; only rows with a visible item are shown.
    std::vector<QMenuBar*> Rows() const;

private:
    QMenuBar* RowOf(QAction* action) const;
    // An item's width as the row that holds it measures it; 0 for a hidden item.
    int ItemWidth(QAction* item) const;
    // Space a row takes before its first item and after its last, and between two items.
    int Start() const;
    int End() const;
    int Spacing() const;

    QMenuBar& bar_;
    QBoxLayout& layout_;
    QList<QAction*> items_;
    std::vector<QMenuBar*> extra_;
};

}  // namespace kamiba
