#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

#include "design/menu_tree.h"
#include "platform/platform.h"

namespace kamiba {

// The program's menus, built from the one menu table into a menu bar: the five top-level items, and
// under the fifth (M_FILE) the memo pop-up menu, which is also shown on its own at the mouse.
class MenuSet {
public:
    // onCommand receives the items clicked in the menu bar (not those chosen in the pop-up).
    MenuSet(QMenuBar& bar, std::function<void(MenuItem)> onCommand);

    // The action of an item (for a submenu, the action that opens it).
    QAction* Action(MenuItem item) const { return actions_[MenuIndex(item)]; }
    // The menu of a submenu item; nullptr for other kinds.
    QMenu* Submenu(MenuItem item) const { return menus_[MenuIndex(item)]; }
    // The item of an action of these menus.
    std::optional<MenuItem> ItemOf(const QAction* action) const;

    // Mirrors the check, enabled and visible state of an item.
    void Apply(MenuItem item, const MenuState& state);
    const MenuState& State(MenuItem item) const { return states_[MenuIndex(item)]; }

    // Shows the M_FILE submenu at a screen position and waits; the chosen item, or nothing.
    std::optional<MenuItem> ExecPopup(const QPoint& at);

private:
    void Triggered(MenuItem item);

    std::function<void(MenuItem)> onCommand_;
    std::array<QPointer<QAction>, kMenuItemCount> actions_{};
    std::array<QPointer<QMenu>, kMenuItemCount> menus_{};
    std::array<MenuState, kMenuItemCount> states_{};
    bool popupOpen_ = false;
};

}  // namespace kamiba
