// The editor cycle on the real editor window (offscreen): a memo keeps its height through every way
// in and out of the editor, from the first opening, which makes the window, to the later ones, at
// widths where the menus take one row or more.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/handlers.h"
#include "app/reach.h"
#include "model/memo_set.h"
#include "qt_test_helpers.h"

namespace kamiba {
namespace {

std::string Record(int top, int left, int width, int height, const std::string& text) {
    return "\"0000000000\"," + std::to_string(top) + "," + std::to_string(left) + "," +
           std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(width - 90) + "," +
           std::to_string(height - 90) + ",\"" + text + "\",\"DejaVu Sans Mono\",9,0,0,8454143,0,\"\"\r\n";
}

bool Overlap(const TwipRect& a, const TwipRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

class QtEditorCycleTest : public QtPlatformTest {
protected:
    // Runs f as an event handler, as the window system would.
    void Run(const std::function<void()>& f) {
        platform.Gate().DeliverAlways([&](EventSink&) { f(); });
    }
    const Memo& At(int slot) { return *MemoInUse(*program, slot); }
    int Height(int slot) { return At(slot).height; }
    void Open(int slot, MenuItem how) {
        Run([&] {
            if (how == MenuItem::ROOT) {
                OnLabelDoubleClick(*program, slot);
            } else {
                program->CurrentMemo = slot;
                OnMenuCommand(*program, how);
            }
        });
        ASSERT_TRUE(platform.Editor().IsVisible());
        // The edit box lies where the memo's text is: the editor is the memo's height plus margins.
        EXPECT_NEAR(platform.Editor().TextBoxSize().height, At(slot).label1.height, 15);
    }
    // The slot a command made: the current memo after it.
    int Apply(MenuItem command) {
        Run([&] { OnMenuCommand(*program, command); });
        EXPECT_FALSE(platform.Editor().IsVisible());
        return program->CurrentMemo;
    }
};

TEST_F(QtEditorCycleTest, EveryWayThroughTheEditorKeepsTheMemoHeight) {
    struct Row {
        const char* name;
        int width;
    };
    const std::vector<Row> rows = {{"narrow: menus on three rows", 1800},
                                   {"a first start's memo", 3765},
                                   {"medium", 5000},
                                   {"wide", 9000}};
    std::string file;
    for (std::size_t i = 0; i < rows.size(); ++i)
        file += Record(1500 + 2500 * static_cast<int>(i), 1500, rows[i].width, 915, rows[i].name);
    StartProgram(file);
    ASSERT_EQ(platform.LazyEditorRef().IfMade(), nullptr);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const int slot = static_cast<int>(i);
        // The first opening of the run (row 0) makes the editor window.
        Open(slot, MenuItem::ROOT);
        EXPECT_EQ(Height(Apply(MenuItem::M_FILE_HARITUKE)), 915) << "double-click, 貼り付け";
        Open(slot, MenuItem::MEMO_NEW);
        const int made = Apply(MenuItem::M_FILE_HARITUKE);
        EXPECT_EQ(Height(made), 915) << "メモ-新規, 貼り付け";
        Open(made, MenuItem::MEMO_NEW);
        EXPECT_EQ(Height(Apply(MenuItem::M_FILE_HARITUKE)), 915) << "メモ-新規 on the new memo, 貼り付け";
        Open(slot, MenuItem::MEMO_EDIT);
        EXPECT_EQ(Height(Apply(MenuItem::M_FILE_HARIKAE)), 915) << "メモ-編集, 貼り替え";

        // A memo from outside while the editor is open: placed clear of it, and the edit goes on.
        Open(slot, MenuItem::ROOT);
        platform.Editor().SetText("half written");
        const TwipRect editor = platform.Editor().Geometry();
        int outside = -1;
        Run([&] { outside = AddMemoFromText(*program, "from a script"); });
        EXPECT_TRUE(platform.Editor().IsVisible());
        EXPECT_EQ(platform.Editor().Text(), "half written");
        EXPECT_EQ(platform.Editor().Geometry(), editor);
        const Memo& o = At(outside);
        EXPECT_FALSE(Overlap(TwipRect{o.left, o.top, o.width, o.height}, editor));
        EXPECT_EQ(Height(Apply(MenuItem::M_FILE_HARIKAE)), 915)
            << "double-click, a memo from outside, 貼り替え";
    }
}

}  // namespace
}  // namespace kamiba
