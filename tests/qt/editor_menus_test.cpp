/*
 * Drives the Qt editor window through its platform object and checks what the user would see and
 * what the program is told. Calls go in through the editor, its text box and its menu set; the
 * sink collects the resulting events as strings, and the tests compare those lists. Sizes are
 * given in twips and land on the screen at 15 twips to the pixel. Focus and activation arrive
 * through the event loop, so tests that need them show the editor and wait first. Pop-ups and
 * dialogs hold up their caller, so the code that answers them is handed to WhenModal before the
 * blocking call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <map>

#include "qt/windows/editor_widget.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"
#include "recording_sink.h"

namespace kamiba {
namespace {

// The length is passed along with the pointer, so the caption needs no terminating zero.
QString Caption(const MenuEntry& e) {
    return QString::fromUtf8(e.caption.data(), static_cast<qsizetype>(e.caption.size()));
}

class QtEditorTest : public QtPlatformTest {
protected:
    // Both accessors start from the fixture's platform, so a state set through
    // platform.SetMenuState can be read back through menus().
    EditorWidget& editor() { return platform.EditorWidgetRef(); }
    MenuSet& menus() { return editor().Menus(); }
};

TEST_F(QtEditorTest, TextCrossesTheEditBoxWithLineBreaksConverted) {
    // Each CR LF pair becomes one line feed in the box and a pair again on the way out. The blank
    // line at the end must survive both ways.
    editor().SetText("一行目\r\n二行目\r\n\r\n");
    EXPECT_EQ(editor().TextBox()->toPlainText(), QStringLiteral("一行目\n二行目\n\n"));
    EXPECT_EQ(editor().Text(), "一行目\r\n二行目\r\n\r\n");
    // Filling the widget directly bypasses SetText, so this shows that Text() does its own
    // conversion of bare line feeds.
    editor().TextBox()->setPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(editor().Text(), "a\r\nb");
    editor().SetCaption("かみば　Ver 1.10 For Windows");
    EXPECT_EQ(editor().windowTitle(), QStringLiteral("かみば　Ver 1.10 For Windows"));
}

TEST_F(QtEditorTest, TheCaretEndsTheTextAndSelectingAllLetsTypingReplaceIt) {
    editor().SetText("memo\r\nsecond line");
    // textCursor() returns a copy, so this keeps the caret as SetText left it, before the
    // selection below changes it.
    const QTextCursor caret = editor().TextBox()->textCursor();
    EXPECT_FALSE(caret.hasSelection());
    EXPECT_TRUE(caret.atEnd());
    // The selection is made while the editor is still hidden and has to outlast showing and
    // focusing it. One typed letter then replaces both lines.
    editor().SelectAllText();
    editor().Show();
    ASSERT_TRUE(WaitFor([&] { return editor().TextBox()->hasFocus(); }));
    QTest::keyClicks(editor().TextBox(), QStringLiteral("x"));
    EXPECT_EQ(editor().Text(), "x");
}

TEST_F(QtEditorTest, DesignLooksAndInputMethodsStayOn) {
    // The pointer is kept for the whole test, so SetColors and SetFont must restyle this very box
    // and not put another in its place.
    QPlainTextEdit* box = editor().TextBox();
    EXPECT_EQ(box->objectName(), QStringLiteral("Text1"));
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 128));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_TRUE(box->testAttribute(Qt::WA_InputMethodEnabled));
    // Japanese input needs the input method: no hint may restrict the box to Latin, digits or hidden text.
    EXPECT_EQ(
        box->inputMethodHints() & (Qt::ImhExclusiveInputMask | Qt::ImhHiddenText | Qt::ImhSensitiveData),
        Qt::ImhNone);
    // The attribute above is the widget's own flag; this is the answer an input method gets when
    // it asks the widget.
    EXPECT_TRUE(box->inputMethodQuery(Qt::ImEnabled).toBool());
    // The background comes first and the text colour second.
    editor().SetColors(MakeRgb(10, 20, 30), MakeRgb(200, 100, 50));
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(200, 100, 50));
    MemoFont font{"ＭＳ 明朝", 12, true, true, true, true};
    editor().SetFont(font);
    EXPECT_EQ(box->font().family(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_TRUE(box->font().bold() && box->font().italic() && box->font().strikeOut() &&
                box->font().underline());
    // The 12 must be set as points: a QFont sized in pixels reports a point size of -1.
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 12.0);
}

TEST_F(QtEditorTest, GeometryAndClientSizeWhileHidden) {
    // The program moves and measures the hidden editor before it shows it.
    editor().SetGeometry(TwipRect{1500, 3000, 4500, 2000});
    // At 15 twips to the pixel, 1500, 3000 and 4500 give 100, 200 and 300; 2000 / 15 is 133.3 and
    // is cut to 133.
    EXPECT_EQ(editor().geometry(), QRect(100, 200, 300, 133));  // 2000 twips are 133 whole pixels
    // Standing where it was placed, the window gives back the twips it was given.
    EXPECT_EQ(editor().Geometry(), (TwipRect{1500, 3000, 4500, 2000}));
    EXPECT_EQ(sink.With("EditorResized").size(), 1u);
    const int barHeight = editor().menuBar()->heightForWidth(300);
    const TwipSize client = editor().ClientSize();
    EXPECT_EQ(client.width, 4500);
    // The client area is what the menu bar leaves of the 133 pixels, turned back into twips. The
    // size hint stands in when the bar gives no height for that width.
    EXPECT_EQ(client.height,
              (133 - (barHeight > 0 ? barHeight : editor().menuBar()->sizeHint().height())) * 15);
    editor().SetTextBoxRect(TwipRect{0, 0, client.width, client.height});
    // The client size is a whole number of pixels in twips, so this round trip loses nothing.
    EXPECT_EQ(editor().TextBoxSize(), client);
    // The same geometry again is no resize.
    editor().SetGeometry(TwipRect{1500, 3000, 4500, 2000});
    EXPECT_EQ(sink.With("EditorResized").size(), 1u);
    // Moved by other hands, it stands at its pixels.
    editor().setGeometry(110, 200, 300, 133);
    // The remembered twips no longer apply once the pixels differ: 110 * 15 = 1650, and the height
    // now reads 1995 instead of 2000.
    EXPECT_EQ(editor().Geometry(), (TwipRect{1650, 3000, 4500, 1995}));
}

TEST_F(QtEditorTest, ActivationResizeAndCloseReachTheProgram) {
    editor().Show();
    ASSERT_TRUE(WaitFor([&] { return !sink.With("EditorActivated").empty(); }));
    EXPECT_TRUE(editor().IsVisible());
    EXPECT_TRUE(editor().IsActive());
    // Showing the window may already have reported a resize; clearing leaves only what resize()
    // below causes.
    sink.events.clear();
    editor().resize(400, 300);
    EXPECT_FALSE(sink.With("EditorResized").empty());
    // close() delivers its event before it returns, so the single report and the still visible
    // window can be checked at once.
    editor().close();
    EXPECT_EQ(sink.With("EditorClosed"), (std::vector<std::string>{"EditorClosed"}));
    EXPECT_TRUE(editor().IsVisible()) << "the program decides what a close does";
}

// The editor's keys: Esc drops the edit, Ctrl+Enter applies it to the memo (or pastes a new one when
// there is no memo to apply it to); a key of a command that is not available does nothing.
TEST_F(QtEditorTest, KeysReachTheCommandsTheMenuBarOffers) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool pasteOn, replaceOn, cancelOn;
        std::vector<std::string> events;
    };
    // With both commands on, Ctrl+Enter must choose replacing; pasting gets the key only while
    // replacing is off. The keypad sends another key code and an extra modifier, so it has a row
    // of its own.
    const Row rows[] = {
        {"Esc cancels", Qt::Key_Escape, Qt::NoModifier, true, true, true, {"Menu M_FILE_YAME"}},
        {"Esc without a memo", Qt::Key_Escape, Qt::NoModifier, true, false, false, {}},
        {"Ctrl+Enter replaces",
         Qt::Key_Return,
         Qt::ControlModifier,
         true,
         true,
         true,
         {"Menu M_FILE_HARIKAE"}},
        {"Ctrl+Enter on the keypad",
         Qt::Key_Enter,
         Qt::ControlModifier | Qt::KeypadModifier,
         false,
         true,
         true,
         {"Menu M_FILE_HARIKAE"}},
        {"Ctrl+Enter for a new memo pastes",
         Qt::Key_Return,
         Qt::ControlModifier,
         true,
         false,
         true,
         {"Menu M_FILE_HARITUKE"}},
        {"Ctrl+Enter with nothing on", Qt::Key_Return, Qt::ControlModifier, false, false, false, {}},
    };
    editor().Show();
    ASSERT_TRUE(WaitFor([&] { return editor().TextBox()->hasFocus(); }));
    for (const Row& row : rows) {
        // MenuState holds the check mark, then enabled, then visible. The three entries stay
        // visible here and only their enabled flag varies by row.
        menus().Apply(MenuItem::M_FILE_HARITUKE, MenuState{false, row.pasteOn, true});
        menus().Apply(MenuItem::M_FILE_HARIKAE, MenuState{false, row.replaceOn, true});
        menus().Apply(MenuItem::M_FILE_YAME, MenuState{false, row.cancelOn, true});
        editor().SetText("text");
        // Cleared after the states and the text are set, so that only the key press can add
        // events.
        sink.events.clear();
        QTest::keyClick(editor().TextBox(), row.key, row.modifiers);
        std::vector<std::string> menuEvents;
        for (const std::string& e : sink.events) {
            // Only menu commands count here; other events the key or the window may cause are left
            // out of the comparison.
            if (e.rfind("Menu ", 0) == 0) menuEvents.push_back(e);
        }
        EXPECT_EQ(menuEvents, row.events) << row.name;
        EXPECT_EQ(editor().Text(), "text") << row.name << ": the key is not typed";
    }
}

TEST_F(QtEditorTest, TheEditBoxUndoesAndRedoesTyping) {
    editor().Show();
    ASSERT_TRUE(WaitFor([&] { return editor().TextBox()->hasFocus(); }));
    editor().SetText("memo");
    QTest::keyClicks(editor().TextBox(), QStringLiteral(" more"));
    ASSERT_EQ(editor().Text(), "memo more");
    // The five typed characters were merged into one undo step, so a single Ctrl+Z takes back all
    // of \" more\".
    QTest::keyClick(editor().TextBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().Text(), "memo");
    QTest::keyClick(editor().TextBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor().Text(), "memo") << "the text the program put there is where undo stops";
    QTest::keyClick(editor().TextBox(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor().Text(), "memo more");
}

TEST_F(QtEditorTest, TheEditMenuShowsTheKeysBesideTheCaptions) {
    menus().Apply(MenuItem::M_FILE_HARITUKE, MenuState{false, false, true});
    editor().Show();
    ASSERT_TRUE(WaitFor([&] { return editor().TextBox()->hasFocus(); }));
    // Filled while the menu is open and read after it has closed, since the menu's own actions may
    // be gone by then.
    std::map<QString, std::pair<QString, bool>> shown;
    WhenModal([&](QWidget* w) {
        for (QAction* a : w->actions()) {
            if (!a->isSeparator()) shown[a->text()] = {a->shortcut().toString(), a->isEnabled()};
        }
        static_cast<QMenu*>(w)->close();
    });
    // The checks below read the map straight away, so the menu must have opened and been closed by
    // the callback before this returns.
    emit editor().TextBox()->customContextMenuRequested(QPoint(5, 5));
    // Looking up a missing caption adds an empty, disabled entry. It is the key comparison, not
    // the disabled check, that shows the entry was there.
    const auto key = [&shown](const char* caption) { return shown[QString::fromUtf8(caption)].first; };
    EXPECT_EQ(key("貼り付け"), QStringLiteral("Ctrl+Return"));
    EXPECT_FALSE(shown[QStringLiteral("貼り付け")].second) << "as the menu bar has it";
    EXPECT_EQ(key("貼り替え"), QStringLiteral("Ctrl+Return"));
    EXPECT_EQ(key("や～めた"), QStringLiteral("Esc"));
    // Found by the shortcut after the tab, so the wording of Qt's own undo entry does not matter.
    const auto undo = std::find_if(shown.begin(), shown.end(), [](const auto& e) {
        return e.first.endsWith(QStringLiteral("\tCtrl+Z"));
    });
    EXPECT_NE(undo, shown.end()) << "the edit box's own entries come first, with their keys";
}

TEST_F(QtEditorTest, ADeactivationInsideAHandlerArrivesAfterIt) {
    editor().Show();
    ASSERT_TRUE(WaitFor([&] { return !sink.With("EditorActivated").empty(); }));
    sink.events.clear();
    // A command that hides the editor; the window system reports the change while the handler runs.
    sink.onMenu = [&](MenuItem) {
        editor().Hide();
        // Qt already knows of the change while the handler still runs, so the report has every
        // chance to come too early. A failed ASSERT here leaves only the lambda, not the test.
        ASSERT_TRUE(WaitFor([&] { return !editor().isActiveWindow(); }));
        Spin(20);
    };
    menus().Action(MenuItem::M_FILE_HARITUKE)->trigger();
    // trigger() returns after the handler has finished. The deactivation must not be in the list
    // yet; it follows from the event loop.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"Menu M_FILE_HARITUKE"}));
    ASSERT_TRUE(WaitFor([&] { return !sink.With("EditorDeactivated").empty(); }));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"Menu M_FILE_HARITUKE", "EditorDeactivated"}));

    // Behind a dialog the change waits until the dialog is closed; shown again, the editor is active.
    sink.events.clear();
    sink.onMenu = [&](MenuItem) {
        editor().Show();
        WhenModal([&](QWidget* box) {
            editor().activateWindow();
            EXPECT_TRUE(WaitFor([&] { return editor().isActiveWindow(); }));
            // Long enough for a delayed report to slip out while the dialog is open, which the
            // next line rules out.
            Spin(150);
            EXPECT_TRUE(sink.With("EditorActivated").empty());
            box->close();
        });
        platform.MessageBox("本文", "題");
    };
    menus().Action(MenuItem::M_FILE_HARIKAE)->trigger();
    ASSERT_TRUE(WaitFor([&] { return editor().isActiveWindow(); }));
    EXPECT_TRUE(WaitFor([&] { return !sink.With("EditorActivated").empty(); }));
    // Leaves time for a stray second report, so that the exact list below proves a single
    // activation and no deactivation in between.
    Spin(100);
    EXPECT_EQ(sink.With("Editor"), (std::vector<std::string>{"EditorActivated"}));
}

TEST_F(QtEditorTest, MenuBarHoldsTheFiveTopLevelItems) {
    const QList<QAction*> top = editor().menuBar()->actions();
    const char* captions[] = {"貼り付け", "貼り替え", "や～めた", "その他", "その他_2"};
    // Fatal on a mismatch, because the loop below indexes five actions.
    ASSERT_EQ(top.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(top[i]->text(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(top[4]->menu(), menus().Submenu(MenuItem::M_FILE));
}

TEST_F(QtEditorTest, ANarrowEditorKeepsItsWidthAndPutsItsMenusOnMoreRows) {
    // Every top-level menu stays one click away (no ">>" button), and the editor keeps the memo's width,
    // which a replaced memo takes over, unless the memo is narrower than a single menu caption.
    struct Row {
        const char* name;
        int widthTwips;
        bool oneRow;
    };
    // Taken before any resizing as the reference order: the rows read one after another must give
    // these same actions.
    const QList<QAction*> items = editor().menuBar()->actions();
    editor().Show();
    int oneRowClient = 0;
    // The wide row has to come first, since it sets the client height the narrower ones are
    // compared with.
    for (const Row& row :
         {Row{"wide", 9000, true}, Row{"memo width", 1500, false}, Row{"tiny", 300, false}}) {
        editor().SetGeometry(TwipRect{1500, 3000, row.widthTwips, 3000});
        const TwipSize client = editor().ClientSize();
        // Only an editor narrower than one menu caption is widened to hold it.
        const int frame = editor().frameGeometry().width() - editor().width();
        // The width given includes the window frame. Without a frame, 9000 twips are 600 pixels
        // and 1500 are 100; 300 would be 20, so there the minimum width takes over.
        EXPECT_EQ(editor().width(), std::max(row.widthTwips / 15 - frame, editor().minimumWidth()))
            << row.name;
        EXPECT_LT(editor().minimumWidth() * 15, 1500) << row.name;
        QList<QAction*> all;
        int shownRows = 0;
        for (QMenuBar* bar : editor().MenuRowBars()) {
            // Actions are gathered before hidden bars are skipped, so an item parked in a hidden
            // bar still counts towards the order.
            all += bar->actions();
            if (bar->isHidden()) continue;
            ++shownRows;
            EXPECT_EQ(bar->width(), editor().width()) << row.name;
            for (QAction* a : bar->actions()) {
                if (!a->isVisible()) continue;
                const QRect at = bar->actionGeometry(a);
                EXPECT_TRUE(bar->rect().contains(at)) << row.name << " " << a->text().toStdString();
            }
            // Qt's internal name for the overflow button. A bar that never made one passes as
            // well.
            const auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
            EXPECT_TRUE(!more || more->isHidden()) << row.name;
        }
        EXPECT_EQ(all, items) << row.name;
        if (row.oneRow) {
            EXPECT_EQ(shownRows, 1) << row.name;
            oneRowClient = client.height;
        } else {
            EXPECT_GE(shownRows, 2) << row.name;
            // The further rows come out of the client area, which the margins of the memo then include.
            EXPECT_LT(client.height, oneRowClient) << row.name;
        }
    }
    // Hiding the pop-up's item (it is the last) never adds a row; showing the editor wide again takes
    // the rows away.
    platform.SetMenuState(MenuItem::M_FILE, MenuState{false, true, false});
    editor().SetGeometry(TwipRect{1500, 3000, 9000, 3000});
    // Width and height match the wide row above, so a leftover second row would show as a smaller
    // client height.
    EXPECT_EQ(editor().ClientSize().height, oneRowClient);
}

TEST_F(QtEditorTest, EveryTableRowIsAnItemUnderItsParentInOrder) {
    // Counts the children met so far under each container, starting at 0. A parent's third table
    // row must therefore be at index 2, even if rows of other parents stand between.
    std::map<const QWidget*, int> position;
    for (const MenuEntry& e : MenuTable()) {
        QAction* action = menus().Action(e.item);
        ASSERT_NE(action, nullptr) << e.name;
        const QWidget* container = e.parent == MenuItem::ROOT ? static_cast<QWidget*>(editor().menuBar())
                                                              : menus().Submenu(e.parent);
        const QList<QAction*> siblings = container->actions();
        const int index = static_cast<int>(siblings.indexOf(action));
        // indexOf gives -1 for an action that is not in the container.
        ASSERT_GE(index, 0) << e.name;
        EXPECT_EQ(index, position[container]++) << e.name;
        EXPECT_EQ(action->isSeparator(), e.kind == MenuKind::Separator) << e.name;
        EXPECT_EQ(action->menu() != nullptr, e.kind == MenuKind::Submenu) << e.name;
        if (e.kind != MenuKind::Separator) {
            EXPECT_EQ(action->text(), Caption(e)) << e.name;
        }
        EXPECT_EQ(menus().ItemOf(action), e.item);
        EXPECT_FALSE(action->isCheckable()) << e.name;
        EXPECT_TRUE(action->isEnabled() && action->isVisible()) << e.name;
    }
}

TEST_F(QtEditorTest, StatesMirrorTheProgramsMenuModel) {
    platform.SetMenuState(MenuItem::M_FILE, MenuState{false, true, false});
    EXPECT_FALSE(menus().Action(MenuItem::M_FILE)->isVisible());
    platform.SetMenuState(MenuItem::M_FILE_HARIKAE, MenuState{false, false, true});
    EXPECT_FALSE(menus().Action(MenuItem::M_FILE_HARIKAE)->isEnabled());
    platform.SetMenuState(MenuItem::OPTION_LOCK, MenuState{true, true, true});
    EXPECT_TRUE(menus().Action(MenuItem::OPTION_LOCK)->isChecked());
    platform.SetMenuState(MenuItem::OPTION_LOCK, MenuState{false, true, true});
    EXPECT_FALSE(menus().Action(MenuItem::OPTION_LOCK)->isChecked());
    // Removing the mark also makes the entry uncheckable again, as it was before its first mark.
    EXPECT_FALSE(menus().Action(MenuItem::OPTION_LOCK)->isCheckable());
}

TEST_F(QtEditorTest, AMenuBarClickIsACommandAndLeavesCheckMarksToTheProgram) {
    // Qt flips the mark of a checkable action when it is triggered, so starting with it set shows
    // whether a click can remove it.
    platform.SetMenuState(MenuItem::MENU_TOP, MenuState{true, true, true});
    menus().Action(MenuItem::MENU_TOP)->trigger();
    menus().Action(MenuItem::M_FILE_HARITUKE)->trigger();
    menus().Action(MenuItem::CALENDAR_AUTO)->trigger();  // a heading is clickable and does nothing itself
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"Menu MENU_TOP", "Menu M_FILE_HARITUKE", "Menu CALENDAR_AUTO"}));
    EXPECT_TRUE(menus().Action(MenuItem::MENU_TOP)->isChecked());
}

TEST_F(QtEditorTest, PopupShowsTheFifthMenuAtThePixelPositionAndReturnsTheChoice) {
    // The top-level item is hidden from the menu bar, yet its submenu must still open as a pop-up.
    platform.SetMenuState(MenuItem::M_FILE, MenuState{false, true, false});
    QPoint shownAt;
    WhenModal([&](QWidget* popup) {
        shownAt = popup->pos();
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu, menus().Submenu(MenuItem::M_FILE));
        menu->setActiveAction(menus().Action(MenuItem::MEMO_EDIT));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // These are pixels, not twips: the pop-up has to stand at exactly 300, 200.
    EXPECT_EQ(platform.PopupMenu(300, 200), MenuItem::MEMO_EDIT);
    EXPECT_EQ(shownAt, QPoint(300, 200));
    // A choice in the pop-up is the caller's, not a menu-bar command.
    EXPECT_TRUE(sink.With("Menu").empty());

    WhenModal([&](QWidget* popup) {
        // Into a submenu: メモのロック, then 一人でロック.
        auto* menu = static_cast<QMenu*>(popup);
        menu->setActiveAction(menus().Action(MenuItem::OPTION_R));
        QTest::keyClick(menu, Qt::Key_Right);
        WhenModal([&](QWidget* sub) {
            auto* submenu = static_cast<QMenu*>(sub);
            // The window handed over may still be the outer pop-up; Return there would choose the
            // wrong entry.
            if (submenu != menus().Submenu(MenuItem::OPTION_R)) return;
            submenu->setActiveAction(menus().Action(MenuItem::OPTION_LOCK));
            QTest::keyClick(submenu, Qt::Key_Return);
        });
    });
    EXPECT_EQ(platform.PopupMenu(10, 10), MenuItem::OPTION_LOCK);

    WhenModal([&](QWidget* popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    // Esc chooses nothing, which comes back as an empty optional and not as some menu item.
    EXPECT_EQ(platform.PopupMenu(10, 10), std::nullopt);
    EXPECT_TRUE(sink.With("Menu").empty());
}

}  // namespace
}  // namespace kamiba
