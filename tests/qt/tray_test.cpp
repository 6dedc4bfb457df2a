// The tray icon's menu, built from the memos of a real program on the Qt platform (offscreen).
#include "qt/reach/tray.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>

#include "app/handlers.h"
#include "model/program.h"
#include "qt/desktop/program_icon.h"
#include "qt/windows/help_window.h"
#include "qt/windows/memo_reach.h"
#include "qt/windows/memo_widget.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"

namespace kamiba {
namespace {

// One line of the settings file; only the text and the left position vary. The text goes between
// the quotes as it is, so it must not contain a quote itself, though it may contain line breaks.
std::string Record(const std::string& text, int left) {
    return "\"0000000000\",1000," + std::to_string(left) + ",3000,1500,2910,1410,\"" + text +
           "\",\"IPAGothic\",9,0,0,8454143,0,\"\"\r\n";
}

class TrayMenuTest : public QtPlatformTest {
protected:
    // Memo 0 has two lines and an ampersand; the others are "memo 1", "memo 2" and so on, each 10
    // twips further right, so memo 1 is at 110. With 0 the program starts from an empty file.
    void StartWith(int memos) {
        std::string file = memos > 0 ? Record("A&B\r\nsecond line", 100) : std::string();
        for (int i = 1; i < memos; ++i) file += Record("memo " + std::to_string(i), 100 + 10 * i);
        StartProgram(file);
    }

    QStringList Captions() {
        QStringList out;
        for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    // Gives the first action with this exact caption, or null. Look it up again after each fill,
    // since an item found earlier belongs to the old state of the menu.
    QAction* Item(const QString& caption) {
        for (QAction* a : menu.actions()) {
            if (a->text() == caption) return a;
        }
        return nullptr;
    }

    QMenu menu;
};

TEST_F(TrayMenuTest, ListsThirtyMemosByFirstLineThenOffersTheSearch) {
    StartWith(32);
    FillTrayMenu(menu, *program, platform.Gate());
    // The memo's second line is left out, and its ampersand is doubled because a single one in a
    // Qt menu marks the shortcut letter and would not be shown.
    QStringList expected{QStringLiteral("新しいメモ"), QStringLiteral("クリップボードから新しいメモ"),
                         QStringLiteral("-"), QStringLiteral("A&&B")};
    // A&B and memo 1 to memo 29 make thirty; the remaining two of the 32 appear only as the number
    // in the search item.
    for (int i = 1; i < 30; ++i) expected << QStringLiteral("memo %1").arg(i);
    expected << QStringLiteral("ほか 2 枚のメモを探す…") << QStringLiteral("-") << QStringLiteral("探す…")
             << QStringLiteral("すべてのメモを前面へ") << QStringLiteral("すべて隠す")
             << QStringLiteral("すべて表示") << QStringLiteral("-") << QStringLiteral("使い方")
             << QStringLiteral("かみば終了");
    EXPECT_EQ(Captions(), expected);
}

TEST_F(TrayMenuTest, WithoutMemosTheMenuHasOnlyItsCommands) {
    StartWith(0);
    FillTrayMenu(menu, *program, platform.Gate());
    EXPECT_EQ(
        Captions(),
        (QStringList{QStringLiteral("新しいメモ"), QStringLiteral("クリップボードから新しいメモ"),
                     QStringLiteral("-"), QStringLiteral("探す…"), QStringLiteral("すべてのメモを前面へ"),
                     QStringLiteral("すべて隠す"), QStringLiteral("すべて表示"), QStringLiteral("-"),
                     QStringLiteral("使い方"), QStringLiteral("かみば終了")}));
    // With no memos there is nothing to hide or to show, so both items stay in the menu but cannot
    // be chosen.
    EXPECT_FALSE(Item(QStringLiteral("すべて隠す"))->isEnabled());
    EXPECT_FALSE(Item(QStringLiteral("すべて表示"))->isEnabled());
}

TEST_F(TrayMenuTest, HideAllAndShowAllTakeTurns) {
    StartWith(2);
    struct Step {
        const char* name;
        const char* choose;
        bool shown;
    };
    // The order matters: the memos start out visible, so hiding comes first, and showing then
    // works on what the first step left behind.
    for (const Step& step : {Step{"hide", "すべて隠す", false}, Step{"show", "すべて表示", true}}) {
        SCOPED_TRACE(step.name);
        FillTrayMenu(menu, *program, platform.Gate());
        QAction* item = Item(QString::fromUtf8(step.choose));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_EQ(MemoWidgetOf(*program, 0)->isVisible(), step.shown);
        EXPECT_EQ(MemoWidgetOf(*program, 1)->isVisible(), step.shown);
        // Whether an item is enabled is worked out when the menu is filled, so it takes a new fill
        // to see that the same command has nothing left to do.
        FillTrayMenu(menu, *program, platform.Gate());
        EXPECT_FALSE(Item(QString::fromUtf8(step.choose))->isEnabled());
    }
}

TEST_F(TrayMenuTest, TheHelpSaysWhatTheMouseAndKeysDoAndWhereTheMemosAre) {
    StartWith(1);
    FillTrayMenu(menu, *program, platform.Gate());
    QAction* help = Item(QStringLiteral("使い方"));
    ASSERT_NE(help, nullptr);
    help->trigger();
    QWidget* window = nullptr;
    // The command returns no window, so it is looked for by object name among the top-level ones;
    // hidden ones do not count.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("HelpWindow") && w->isVisible()) window = w;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("かみば　使い方"));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating)) << "the editor keeps the keyboard";
    const auto* text = window->findChild<QLabel*>(QStringLiteral("HelpText"));
    ASSERT_NE(text, nullptr);
    for (const QString& part : {QStringLiteral("ダブルクリック"), QStringLiteral("右クリック"),
                                QStringLiteral("Ctrl+Enter"), QStringLiteral("Esc"), SettingsPath()}) {
        EXPECT_TRUE(text->text().contains(part)) << part.toStdString();
    }
    // Asked again, the same window comes up; closed, it goes.
    EXPECT_EQ(ShowHelpWindow(SettingsPath()), window);
    // A QPointer becomes null when its object is destroyed, so the test can watch the deletion
    // without touching a dead window.
    QPointer<QWidget> gone(window);
    window->close();
    EXPECT_TRUE(WaitFor([&] {
        // A deferred deletion is not delivered by merely processing events outside a running event
        // loop, so it is sent on explicitly at each try.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.isNull();
    }));
}

TEST_F(TrayMenuTest, TheIconGivesAPictureWhenTheTrayAsksForOne) {
    StartWith(1);
    TrayIcon tray(*program, platform.Gate());
    tray.Show();
    const QIcon icon = tray.Icon()->icon();
    ASSERT_FALSE(icon.isNull());
    const QPixmap picture = icon.pixmap(QSize(32, 32));
    ASSERT_FALSE(picture.isNull());
    // The picture must have the size asked for; a smaller one would mean that the icon has no
    // drawing for 32 pixels.
    EXPECT_EQ(picture.size(), QSize(32, 32));
    EXPECT_FALSE(icon.availableSizes().isEmpty());
}

// A tray that looks the icon up by its name (a StatusNotifierItem's IconName) draws it from the
// desktop's own theme at its own size; the pictures come along, from the theme when it has the icon
// and drawn when not, for a tray that finds no such icon.
TEST_F(TrayMenuTest, TheIconGivesItsThemeNameAndItsPictures) {
    QTemporaryDir icons;
    ASSERT_TRUE(icons.isValid());
    const QString theme = icons.path() + QStringLiteral("/hicolor");
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The least a theme needs to be found: its name, one folder, and the fixed size of the
    // pictures in it.
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    // The program's own drawing is stored under the name that the icon is looked up by, so the
    // installed row finds it in the theme.
    ASSERT_TRUE(ProgramIcon().pixmap(48, 48).save(theme + QStringLiteral("/48x48/apps/kamiba.png")));

    struct Row {
        const char* name;
        bool installed;
    };
    for (const Row& row : {Row{"installed", true}, Row{"not installed", false}}) {
        SCOPED_TRACE(row.name);
        // Theme paths and name belong to the whole process, so they are saved here and put back at
        // the end of each round. Use only EXPECT in between: a failed ASSERT would return with the
        // changed theme still in force for later tests.
        const QStringList pathsBefore = QIcon::themeSearchPaths();
        const QString themeBefore = QIcon::themeName();
        QIcon::setThemeSearchPaths(row.installed ? QStringList{icons.path()} : QStringList{});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        StartWith(1);
        TrayIcon tray(*program, platform.Gate());
        tray.Show();
        const QIcon icon = tray.Icon()->icon();
        // The name must be there in both rows, also when the theme has no such icon, since the
        // tray may search a theme of its own.
        EXPECT_EQ(icon.name(), QStringLiteral("kamiba"));
        EXPECT_FALSE(icon.pixmap(QSize(32, 32)).isNull());
        QIcon::setThemeSearchPaths(pathsBefore);
        QIcon::setThemeName(themeBefore);
    }
}

TEST_F(TrayMenuTest, AMemoItemFlashesItsMemoTwice) {
    StartWith(3);
    FillTrayMenu(menu, *program, platform.Gate());
    MemoWidget* w = MemoWidgetOf(*program, 1);
    ASSERT_NE(w, nullptr);
    const QColor back = w->BackColor();
    QAction* item = Item(QStringLiteral("memo 1"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The first switch to the inverse colour happens within the trigger itself, before any timer
    // runs. As 255 is odd, no channel equals its own inverse, so each switch shows as a change.
    EXPECT_EQ(w->BackColor(), QColor(255 - back.red(), 255 - back.green(), 255 - back.blue()));
    int changes = 0;
    QColor last = w->BackColor();
    EXPECT_TRUE(WaitFor([&] {
        // Two flashes are four switches: inverse, back, inverse, back. The first is already over,
        // so three remain to be counted, and the last one must end on the memo's own colour.
        if (w->BackColor() != last) ++changes, last = w->BackColor();
        return changes == 3;
    }));
    EXPECT_EQ(w->BackColor(), back);
    // Comparing with memo 1's colour works because Record gives the memos the same fields after
    // their text.
    EXPECT_EQ(MemoWidgetOf(*program, 0)->BackColor(), back);  // the others do not flash
}

TEST_F(TrayMenuTest, ItemsAreRefusedWhileAModalThingIsOpen) {
    StartWith(1);
    // The menu is filled before anything modal opens, and the same action is refused first and
    // accepted later. So the gate is asked when an item is chosen, not when the menu is built.
    FillTrayMenu(menu, *program, platform.Gate());
    QAction* quit = Item(QStringLiteral("かみば終了"));
    ASSERT_NE(quit, nullptr);
    {
        EventGate::ModalScope modal(platform.Gate());
        quit->trigger();
        EXPECT_FALSE(platform.QuitRequested());
    }
    quit->trigger();
    EXPECT_TRUE(platform.QuitRequested());
}

}  // namespace
}  // namespace kamiba
