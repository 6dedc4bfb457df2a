/*
 * Spreads the top-level items of a menu bar over that bar and as many extra bars as a given width
 * asks for. Fit() first gives each item a row number from its measured width, then makes the bars
 * still lacking, then hands each bar its share. The items and their order are read once, at
 * construction, so the bar must be filled by then. Extra bars are kept for reuse and hidden when
 * not needed.
 */
#include "qt/windows/menu_rows.h"

#include <QAction>
#include <QStyle>
#include <algorithm>

namespace kamiba {

MenuRows::MenuRows(QMenuBar& bar, QBoxLayout& layout) : bar_(bar), layout_(layout), items_(bar.actions()) {}

QMenuBar* MenuRows::RowOf(QAction* action) const {
    if (bar_.actions().contains(action)) return &bar_;
    for (QMenuBar* row : extra_) {
        if (row->actions().contains(action)) return row;
    }
    return nullptr;
}

int MenuRows::ItemWidth(QAction* item) const {
    const QMenuBar* holder = RowOf(item);
    return (item->isVisible() && holder) ? holder->actionGeometry(item).width() : 0;
}

int MenuRows::Spacing() const {
    return bar_.style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, &bar_);
}

int MenuRows::Start() const {
    const QStyle* style = bar_.style();
    return style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar_) +
           style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &bar_) + Spacing();
}

int MenuRows::End() const {
    return bar_.style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar_);
}

int MenuRows::MinimumWidth() const {
    int widest = 0;
    for (QAction* item : items_) widest = std::max(widest, ItemWidth(item));
    return Start() + widest + End();
}

void MenuRows::Fit(int width) {
    const int spacing = Spacing();
    const int start = Start();
    const int limit = width - End();

    // Each item's width as the row that holds it measures it; hidden items keep their place in the order.
    std::vector<std::size_t> rowOf(static_cast<std::size_t>(items_.size()), 0);
    std::size_t row = 0;
    int x = start;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const int w = ItemWidth(items_[i]);
        if (w > 0) {
            // With start 4, spacing 0 and limit 200, items of 90, 80 and 60 bring x to 94 and 174;
            // the third would end at 234, so it opens row 1 at 4. The test x > start lets an item
            // wider than the limit stay on an empty row instead of leaving that row blank.
            if (x > start && x + w > limit) {
                ++row;
                x = start;
            }
            x += w + spacing;
        }
        rowOf[static_cast<std::size_t>(i)] = row;
    }

    while (extra_.size() < row) {
        auto* bar = new QMenuBar(layout_.parentWidget());
        // The bar itself counts as row 1, so the first extra one is menuRow2.
        bar->setObjectName(QStringLiteral("menuRow%1").arg(extra_.size() + 2));
        bar->setNativeMenuBar(false);
        // A row is as wide as the window; its own idea of a minimum width must not widen the editor.
        bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        layout_.insertWidget(static_cast<int>(extra_.size()), bar);
        extra_.push_back(bar);
    }
    // Goes over the spare bars too, so that they give up their items. An item moving up is held by
    // two bars until the turn of its old row comes.
    for (std::size_t r = 0; r <= extra_.size(); ++r) {
        QMenuBar* bar = r == 0 ? &bar_ : extra_[r - 1];
        QList<QAction*> wanted;
        for (qsizetype i = 0; i < items_.size(); ++i) {
            if (rowOf[static_cast<std::size_t>(i)] == r) wanted << items_[i];
        }
        const QList<QAction*> held = bar->actions();
        // Compared by hand: QList's own comparison of two empty lists hands memcmp a null pointer.
        if (held.size() != wanted.size() || !std::equal(held.begin(), held.end(), wanted.begin())) {
            // addActions() appends, so the bar is emptied first to get the items in order.
            for (QAction* a : held) bar->removeAction(a);
            bar->addActions(wanted);
        }
        if (r > 0) {
            const bool shown =
                std::any_of(wanted.begin(), wanted.end(), [](QAction* a) { return a->isVisible(); });
            bar->setVisible(shown);
        }
    }
}

std::vector<QMenuBar*> MenuRows::Rows() const {
    std::vector<QMenuBar*> rows{&bar_};
    rows.insert(rows.end(), extra_.begin(), extra_.end());
    return rows;
}

}  // namespace kamiba
