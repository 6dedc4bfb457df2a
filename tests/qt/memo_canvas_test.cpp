// The memo window's persistent canvas and its repaints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "qt/windows/memo_window.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"
#include "recording_sink.h"

namespace kamiba {
namespace {

class PaintCounter final : public QObject {
public:
    // The destructor touches the watched object again, so that object must outlive the counter. In
    // the test below the counter is declared after the memo and is therefore destroyed before it.
    explicit PaintCounter(QObject* watched) : watched_(watched) { watched_->installEventFilter(this); }
    ~PaintCounter() override { watched_->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_ && event->type() == QEvent::Paint) ++paints;
        // Returning false lets the event go on to the widget; true would swallow the paint that is
        // being counted.
        return false;
    }

private:
    QObject* watched_;
};

class MemoCanvasTest : public QtPlatformTest {
protected:
    // A white memo of 200 x 100 pixels at (100, 20) with its text area 3 pixels inside.
    std::unique_ptr<QtMemoWindow> MakeMemo() {
        auto memo = MemoAt(1, TwipRect{1500, 300, 3000, 1500});
        memo->SetBackColor(MakeRgb(255, 255, 255));
        memo->SetText("");
        return memo;
    }

    QImage Shot(QtMemoWindow& memo) { return memo.Widget()->grab().toImage(); }
};

TEST_F(MemoCanvasTest, LiesUnderThePictureAndTheText) {
    const QString bmp = GreenBitmap();

    auto memo = MakeMemo();
    memo->Show();
    memo->Canvas().FillBox(0, 0, 3000, 1500, MakeRgb(0, 0, 255));
    // The font this was laid out with: in it, pixel row 90 lies below the text.
    memo->SetFont(MemoFont{"IPAGothic", 30, false, false, false, false});
    memo->SetTextColor(MakeRgb(255, 0, 0));
    memo->SetText("■■■■■■■■■■■■■■■■■■■■");
    QImage image = Shot(*memo);
    EXPECT_EQ(image.pixelColor(1, 50), QColor(0, 0, 255));    // the band shows the canvas
    EXPECT_EQ(image.pixelColor(100, 90), QColor(0, 0, 255));  // below the text line
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0));   // the text over it

    // With the text gone, the green picture covers the canvas inside the text area, while pixel 1
    // lies in the 3-pixel band and still shows the blue.
    memo->SetText("");
    memo->SetPicture(bmp.toStdString());
    image = Shot(*memo);
    EXPECT_EQ(image.pixelColor(100, 50), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(1, 50), QColor(0, 0, 255));
}

TEST_F(MemoCanvasTest, KeptAcrossMovesAndResizesAndGrownWithTheWindow) {
    auto memo = MakeMemo();
    memo->Show();
    memo->Canvas().FillBox(0, 0, 3000, 1500, MakeRgb(0, 0, 255));
    memo->Widget()->update();
    ASSERT_TRUE(WaitFor([&] { return Shot(*memo).pixelColor(150, 80) == QColor(0, 0, 255); }));

    memo->SetGeometry(TwipRect{6000, 3000, 3000, 1500});
    EXPECT_EQ(Shot(*memo).pixelColor(150, 80), QColor(0, 0, 255));
    // Smaller, then larger again: the drawing comes back whole; what lies beyond it is background.
    memo->SetGeometry(TwipRect{6000, 3000, 1500, 750});
    EXPECT_EQ(Shot(*memo).pixelColor(50, 25), QColor(0, 0, 255));
    // The window becomes 400 x 200 pixels, but the blue box covered 200 x 100. Pixel (150, 80) is
    // therefore old drawing and (300, 150) is new background.
    memo->SetGeometry(TwipRect{6000, 3000, 6000, 3000});
    QImage image = Shot(*memo);
    EXPECT_EQ(image.pixelColor(150, 80), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(300, 150), QColor(255, 255, 255));
    // The grown canvas takes drawing everywhere in the window.
    memo->Canvas().FillBox(5400, 2700, 6000, 3000, MakeRgb(255, 0, 0));
    EXPECT_EQ(Shot(*memo).pixelColor(390, 190), QColor(255, 0, 0));

    memo->ClearCanvas();
    EXPECT_EQ(Shot(*memo).pixelColor(150, 80), QColor(255, 255, 255));
}

TEST_F(MemoCanvasTest, TextOnTheCanvasIsAsWideAsItsMeasure) {
    auto memo = MakeMemo();
    // The memo is 600 pixels wide here, since digits cut off at the window's edge would make the
    // drawn width look too small.
    memo->SetGeometry(TwipRect{1500, 300, 9000, 1500});
    memo->Show();
    MemoFont font = platform.DefaultFont();
    font.size = 20;
    const std::string zeros(10, '0');
    const TwipSize size = memo->Canvas().TextSize(zeros, font);
    memo->Canvas().Text(0, 0, zeros, font, MakeRgb(0, 0, 0));
    const QImage image = Shot(*memo);
    // Finds the rightmost dark column within the measured height; -1 stays if nothing was drawn,
    // and then fails the lower bound.
    int right = -1;
    for (int y = 0; y < size.height / 15; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).red() < 128) right = std::max(right, x);
        }
    }
    const int measured = size.width / 15;
    // The last digit's ink may end a little before its advance width, hence the margin: for a
    // measure of 100 pixels the rightmost ink must lie from 81 to 100.
    EXPECT_GT(right, measured * 8 / 10);
    EXPECT_LE(right, measured);
}

TEST_F(MemoCanvasTest, TheSameTextAgainDoesNotRepaint) {
    auto memo = MakeMemo();
    memo->Show();
    PaintCounter counter(memo->Widget());
    memo->SetText("1995/03/15 14:07 (Wed)");
    ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }));
    // Handles paints still pending from showing the memo and from the first text, so that the
    // count taken next is a settled baseline.
    QApplication::processEvents();
    const int once = counter.paints;
    // Events are handled after each SetText, because Qt merges pending updates and a single pass
    // at the end could hide repeated requests.
    for (int tick = 0; tick < 5; ++tick) {
        memo->SetText("1995/03/15 14:07 (Wed)");
        QApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, once);
    memo->SetText("1995/03/15 14:08 (Wed)");
    EXPECT_TRUE(WaitFor([&] { return counter.paints > once; }));
}

}  // namespace
}  // namespace kamiba
