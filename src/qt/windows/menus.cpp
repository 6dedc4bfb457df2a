/*
 * Turns the menu table into Qt menus and keeps, for each item, its action, its submenu if it has
 * one and its last applied state, all indexed by MenuIndex(). A click in the menu bar travels
 * through Triggered() to the command callback, while a choice in the pop-up is returned by
 * ExecPopup() instead. The stored states, not Qt's own toggling, decide the check marks.
 */
#include "qt/windows/menus.h"

#include <QAction>

#include "qt/windows/convert.h"

namespace kamiba {

MenuSet::MenuSet(QMenuBar& bar, std::function<void(MenuItem)> onCommand) : onCommand_(std::move(onCommand)) {
    for (const MenuEntry& entry : MenuTable()) {
        const QString caption =
            QString::fromUtf8(entry.caption.data(), static_cast<qsizetype>(entry.caption.size()));
        // A submenu must come before its children in the table: with its slot still empty, a child
        // would land on the menu bar.
        QMenu* parentMenu = entry.parent == MenuItem::ROOT ? nullptr : menus_[MenuIndex(entry.parent)].data();
        QAction* action = nullptr;
        switch (entry.kind) {
            case MenuKind::Submenu: {
                QMenu* menu = parentMenu ? parentMenu->addMenu(caption) : bar.addMenu(caption);
                menu->setObjectName(
                    QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
                menus_[MenuIndex(entry.item)] = menu;
                action = menu->menuAction();
                break;
            }
            case MenuKind::Separator:
                action = parentMenu ? parentMenu->addSeparator() : bar.addSeparator();
                break;
            case MenuKind::Command:
            case MenuKind::Heading: {
                action = parentMenu ? parentMenu->addAction(caption) : bar.addAction(caption);
                const MenuItem item = entry.item;
                // The connection ends with the action, but the lambda holds this, so the set must
                // live as long as its actions can be triggered.
                QObject::connect(action, &QAction::triggered, action, [this, item] { Triggered(item); });
                break;
            }
        }
        action->setObjectName(
            QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        action->setData(static_cast<int>(MenuIndex(entry.item)));
        // Captions carry no access keys; "&" would otherwise be taken as one.
        if (entry.kind != MenuKind::Separator)
            action->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        actions_[MenuIndex(entry.item)] = action;
    }
}

std::optional<MenuItem> MenuSet::ItemOf(const QAction* action) const {
    if (!action) return std::nullopt;
    bool ok = false;
    const int index = action->data().toInt(&ok);
    if (!ok || index < 0 || static_cast<std::size_t>(index) >= kMenuItemCount) return std::nullopt;
    // An action from elsewhere may carry a number in range as its data; only the one stored under
    // that index counts.
    if (actions_[static_cast<std::size_t>(index)] != action) return std::nullopt;
    return static_cast<MenuItem>(index);
}

void MenuSet::Apply(MenuItem item, const MenuState& state) {
    // Stored before the action is looked up, because Triggered() restores the check mark from
    // here.
    states_[MenuIndex(item)] = state;
    QAction* action = Action(item);
    if (!action) return;
    // Only a checked item is checkable, so unchecked items show no empty check box.
    action->setCheckable(state.checked);
    action->setChecked(state.checked);
    action->setEnabled(state.enabled);
    action->setVisible(state.visible);
}

void MenuSet::Triggered(MenuItem item) {
    // A click toggles a checkable action by itself; the program decides the check marks.
    if (QAction* action = Action(item)) action->setChecked(states_[MenuIndex(item)].checked);
    // Actions chosen in the pop-up emit triggered as well; without this the command would run here
    // and again for the caller of ExecPopup().
    if (popupOpen_) return;
    if (onCommand_) onCommand_(item);
}

std::optional<MenuItem> MenuSet::ExecPopup(const QPoint& at) {
    QMenu* menu = Submenu(MenuItem::M_FILE);
    if (!menu) return std::nullopt;
    popupOpen_ = true;
    // exec() runs an event loop of its own, so other handlers run meanwhile; this object must
    // outlive it, as popupOpen_ is written afterwards. A dismissed menu gives a null action, which
    // ItemOf() turns into nothing.
    QAction* chosen = menu->exec(at);
    popupOpen_ = false;
    const auto item = ItemOf(chosen);
    if (!item) return std::nullopt;
    const MenuKind kind = MenuEntryOf(*item).kind;
    if (kind == MenuKind::Submenu || kind == MenuKind::Separator) return std::nullopt;
    return item;
}

}  // namespace kamiba
