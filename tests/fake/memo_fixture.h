#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fake/program_fixture.h"

// The general fixture of the core tests: memos on the fake platform, started from records and driven
// through the same events the window system sends (clicks, drags, the pop-up menu's choices).
namespace kamiba {

class MemoFixture : public ProgramFixture {
protected:
    // Writes these records and starts the program on them with this command line.
    void StartWith(const std::vector<std::string>& records, const std::string& commandLine = "") {
        std::string file;
        for (const auto& r : records) file += r;
        WriteSettings(file);
        ASSERT_TRUE(Start(commandLine));
    }

    // Right-click on a memo's text and choose an item of the pop-up menu (nothing: dismiss it).
    void Choose(int slot, std::optional<MenuItem> item) {
        platform.popupAnswers.push_back(item);
        OnLabelMouseDown(*program, slot, MouseButton::Right, 0, 100, 100);
        OnLabelMouseUp(*program, slot, MouseButton::Right, 0, 100, 100);
    }

    // Left-button drag on a memo's text area: press at (x, y), then the moves, then the release.
    void DragLabel(int slot, int x, int y, const std::vector<std::pair<int, int>>& moves) {
        OnLabelMouseDown(*program, slot, MouseButton::Left, 0, x, y);
        for (auto [mx, my] : moves) OnLabelMouseMove(*program, slot, 1, 0, mx, my);
        if (!moves.empty()) std::tie(x, y) = moves.back();
        OnLabelMouseUp(*program, slot, MouseButton::Left, 0, x, y);
    }

    // Left-button drag on a memo's band: a move to the press point, the press, the moves, the release.
    void DragBand(int slot, int x, int y, const std::vector<std::pair<int, int>>& moves) {
        OnBandMouseMove(*program, slot, 0, 0, x, y);
        OnBandMouseDown(*program, slot, MouseButton::Left, 0, x, y);
        for (auto [mx, my] : moves) OnBandMouseMove(*program, slot, 1, 0, mx, my);
        if (!moves.empty()) std::tie(x, y) = moves.back();
        OnBandMouseUp(*program, slot, MouseButton::Left, 0, x, y);
    }

    // Removes the settings file, so that a test can see whether the next step writes it.
    void ForgetSettings() { std::filesystem::remove(platform.settingsPath); }
    bool SettingsWritten() const { return platform.SettingsBytes().has_value(); }

    TwipRect Geometry(int slot) {
        const Memo& m = MemoAt(slot);
        return TwipRect{m.left, m.top, m.width, m.height};
    }
};

}  // namespace kamiba
