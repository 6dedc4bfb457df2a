/*
 * Test double for the event interface: most handlers turn their arguments into one text line and
 * append it to a public list, which a test then compares or filters by prefix. Painting and timer
 * ticks leave no line; a tick only raises a counter. Optional callbacks let a test act from inside
 * a handler, and settingsAnswer decides what the settings handler returns to its caller. Nothing
 * here clears the list, so lines add up over a whole test.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qt/events/event_sink.h"

namespace kamiba {

// Remembers every event as one line of text ("LabelDown 3 L s0 150 300"), and can run a reaction.
class RecordingSink final : public EventSink {
public:
    std::vector<std::string> events;
    int ticks = 0;
    std::function<void(MemoPainter&)> onPaint;
    std::function<void(MenuItem)> onMenu;
    std::function<void()> onLabelDown;

    void MenuCommand(MenuItem item) override {
        // The line is added before the reaction runs, so events that onMenu sets off come after it
        // in the list. Calling an empty std::function throws, hence the check.
        Add("Menu " + std::string(MenuEntryOf(item).name));
        if (onMenu) onMenu(item);
    }
    void LabelMouseDown(int slot, MouseButton b, int shift, int x, int y) override {
        Add(Mouse("LabelDown", slot, Name(b), shift, x, y));
        if (onLabelDown) onLabelDown();
    }
    void LabelMouseMove(int slot, int buttons, int shift, int x, int y) override {
        // A move carries the held buttons as a number, where the down and up lines carry one
        // button's letter.
        Add(Mouse("LabelMove", slot, std::to_string(buttons), shift, x, y));
    }
    void LabelMouseUp(int slot, MouseButton b, int shift, int x, int y) override {
        Add(Mouse("LabelUp", slot, Name(b), shift, x, y));
    }
    void LabelDoubleClick(int slot) override { Add("LabelDouble " + std::to_string(slot)); }
    void MemoMoveAnswered(int slot, PixelPoint asked, bool wentThere) override {
        Add("MoveAnswered " + std::to_string(slot) + " " + std::to_string(asked.x) + " " +
            std::to_string(asked.y) + (wentThere ? " there" : " refused"));
    }
    void BandMouseDown(int slot, MouseButton b, int shift, int x, int y) override {
        Add(Mouse("BandDown", slot, Name(b), shift, x, y));
    }
    void BandMouseMove(int slot, int buttons, int shift, int x, int y) override {
        Add(Mouse("BandMove", slot, std::to_string(buttons), shift, x, y));
    }
    void BandMouseUp(int slot, MouseButton b, int shift, int x, int y) override {
        Add(Mouse("BandUp", slot, Name(b), shift, x, y));
    }
    void MemoPaint(int, MemoPainter& painter) override {
        if (onPaint) onPaint(painter);
    }
    void FilesDropped(int slot, const std::vector<std::string>& paths) override {
        // Paths are joined by single spaces without quotes: slot 2 with a and b gives "Drop 2 a
        // b", and no paths give "Drop 2".
        std::string line = "Drop " + std::to_string(slot);
        for (const auto& p : paths) line += " " + p;
        Add(line);
    }
    void Tick() override { ++ticks; }
    void EditorActivated() override { Add("EditorActivated"); }
    void EditorDeactivated() override { Add("EditorDeactivated"); }
    void EditorResized() override { Add("EditorResized"); }
    void EditorClosed(bool shutdown) override { Add(shutdown ? "EditorClosed shutdown" : "EditorClosed"); }
    // Answers with settingsAnswer (false: tell me again).
    bool SettingsFileChanged() override {
        Add("SettingsFileChanged");
        return settingsAnswer;
    }
    bool settingsAnswer = true;

    // Events whose line starts with prefix.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            // rfind from position 0 can match only at the start, so it does not search the whole
            // line. "LabelD" finds both LabelDown and LabelDouble lines.
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }

private:
    void Add(std::string line) { events.push_back(std::move(line)); }
    static std::string Name(MouseButton b) {
        // Whatever is neither Left nor Right becomes M.
        return b == MouseButton::Left ? "L" : b == MouseButton::Right ? "R" : "M";
    }
    static std::string Mouse(const char* what, int slot, const std::string& button, int shift, int x, int y) {
        return std::string(what) + " " + std::to_string(slot) + " " + button + " s" + std::to_string(shift) +
               " " + std::to_string(x) + " " + std::to_string(y);
    }
};

}  // namespace kamiba
