#pragma once

#include <array>

#include "design/menu_tree.h"
#include "platform/platform.h"

namespace kamiba {

// Check, enabled and visible state of every menu item; each change is mirrored to the platform.
class MenuModel {
public:
    explicit MenuModel(Platform& platform) : platform_(platform) {}

    const MenuState& State(MenuItem item) const { return states_[MenuIndex(item)]; }
    bool Checked(MenuItem item) const { return State(item).checked; }
    bool Enabled(MenuItem item) const { return State(item).enabled; }
    bool Visible(MenuItem item) const { return State(item).visible; }

    void SetChecked(MenuItem item, bool on) {
        Change(item, [on](MenuState& s) { s.checked = on; });
    }
    void SetEnabled(MenuItem item, bool on) {
        Change(item, [on](MenuState& s) { s.enabled = on; });
    }
    void SetVisible(MenuItem item, bool on) {
        Change(item, [on](MenuState& s) { s.visible = on; });
    }

    // Sends every item's state to the platform (after the platform has built its menus).
    void MirrorAll() {
        for (std::size_t i = 0; i < kMenuItemCount; ++i)
            platform_.SetMenuState(static_cast<MenuItem>(i), states_[i]);
    }

private:
    template <typename F>
    void Change(MenuItem item, F f) {
        MenuState& s = states_[MenuIndex(item)];
        MenuState before = s;
        f(s);
        if (!(before == s)) platform_.SetMenuState(item, s);
    }

    Platform& platform_;
    std::array<MenuState, kMenuItemCount> states_{};
};

}  // namespace kamiba
