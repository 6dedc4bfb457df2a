// The program's icon is on the editor and the dialogs only: memo windows carry none, since an icon
// on each costs the X server pixmaps per memo and the program an idle timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "qt/windows/memo_widget.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"

namespace kamiba {
namespace {

class QtWindowIconTest : public QtPlatformTest {};

TEST_F(QtWindowIconTest, OnlyTheEditorCarriesTheIcon) {
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    auto memo = NewQtMemo(platform, 0);
    memo->Show();
    EXPECT_TRUE(memo->Widget()->windowIcon().isNull());
    platform.Editor().Show();
    EXPECT_FALSE(platform.EditorWidgetRef().windowIcon().isNull());
    platform.Editor().Hide();
}

}  // namespace
}  // namespace kamiba
