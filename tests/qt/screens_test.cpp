// Two monitors of different sizes side by side, the primary one on the right. ctest runs these tests
// with that screen list; with one screen they are skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <memory>

#include "qt/windows/memo_widget.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"
#include "recording_sink.h"

namespace kamiba {
namespace {

class QtScreensTest : public QtPlatformTest {
protected:
    void SetUp() override {
        if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "one screen only";
        primary = QGuiApplication::primaryScreen();
        for (QScreen* s : QGuiApplication::screens()) {
            if (s != primary) side = s;
        }
    }

    // Where the next modal window opens, and on which screen, as the pop-up's command would open it.
    QRect MessageBoxAfterPopupAt(QPoint at) {
        WhenModal([](QWidget* popup) { popup->close(); });
        platform.PopupMenu(at.x(), at.y());
        QRect shown;
        WhenModal([&](QWidget* box) {
            shown = box->frameGeometry();
            box->close();
        });
        platform.MessageBox("本文", "題");
        return shown;
    }

    QScreen* primary = nullptr;
    QScreen* side = nullptr;
};

TEST_F(QtScreensTest, TheCoreGetsThePrimaryScreenFirstWhereverItLies) {
    EXPECT_EQ(primary->geometry(), QRect(800, 0, 1280, 1024));
    EXPECT_EQ(platform.PrimaryScreenRect(), (TwipRect{800 * 15, 0, 1280 * 15, 1024 * 15}));
    EXPECT_EQ(platform.ScreenSize(), (TwipSize{1280 * 15, 1024 * 15}));
    const std::vector<TwipRect> screens = platform.ScreenRects();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0], platform.PrimaryScreenRect());
    EXPECT_EQ(screens[1], (TwipRect{0, 0, 800 * 15, 600 * 15}));
}

TEST_F(QtScreensTest, AMemoOnEitherMonitorIsWhereItsTwipsSay) {
    auto memo = NewQtMemo(platform, 0);
    memo->SetGeometry(TwipRect{1500, 1500, 3000, 1500});
    memo->Show();
    EXPECT_EQ(memo->Widget()->geometry(), QRect(100, 100, 200, 100));
    EXPECT_EQ(memo->Widget()->screen(), side);
    memo->SetGeometry(TwipRect{15000, 9000, 3000, 1500});
    EXPECT_EQ(memo->Widget()->geometry(), QRect(1000, 600, 200, 100));
    EXPECT_TRUE(WaitFor([&] { return memo->Widget()->screen() == primary; }));
}

TEST_F(QtScreensTest, ThePopupAndItsDialogsOpenOnTheMonitorOfTheMemo) {
    QRect popupShown;
    QScreen* popupScreen = nullptr;
    WhenModal([&](QWidget* popup) {
        popupShown = popup->geometry();
        popupScreen = popup->screen();
        popup->close();
    });
    platform.PopupMenu(700, 500);
    EXPECT_EQ(popupScreen, side);
    // Near the side monitor's corner the menu is kept inside that monitor, not pushed onto the other.
    EXPECT_TRUE(side->geometry().contains(popupShown)) << popupShown.x() << "," << popupShown.y();

    const QRect onSide = MessageBoxAfterPopupAt(QPoint(700, 500));
    EXPECT_TRUE(side->geometry().contains(onSide.center())) << onSide.x() << "," << onSide.y();
    const QRect onPrimary = MessageBoxAfterPopupAt(QPoint(1500, 500));
    EXPECT_TRUE(primary->geometry().contains(onPrimary.center())) << onPrimary.x() << "," << onPrimary.y();
    // Over the shown editor a dialog opens over the editor, wherever the last pop-up was.
    platform.EditorWidgetRef().SetGeometry(TwipRect{1500, 1500, 4500, 3000});
    platform.EditorWidgetRef().Show();
    QRect overEditor;
    WhenModal([&](QWidget* box) {
        overEditor = box->frameGeometry();
        box->close();
    });
    platform.MessageBox("本文", "題");
    platform.EditorWidgetRef().hide();
    EXPECT_TRUE(side->geometry().contains(overEditor.center())) << overEditor.x() << "," << overEditor.y();
}

}  // namespace
}  // namespace kamiba
