// Geometry and drawing at a screen density. The normal run is 96 DPI; ctest runs these tests again at
// 144 and 192 DPI, told by Xft.dpi's stand-in (the offscreen screen's logical DPI), by QT_SCALE_FACTOR,
// and with Qt's scaling off (7.5 twips per pixel). KAMIBA_TEST_DPI names the density of the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <memory>

#include "qt/windows/convert.h"
#include "qt/windows/memo_window.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"
#include "recording_sink.h"

namespace kamiba {
namespace {

int RunDpi() {
    const int dpi = qEnvironmentVariableIntValue("KAMIBA_TEST_DPI");
    return dpi > 0 ? dpi : 96;
}

// Whether two device rows that lie in the same row of Qt's pixels differ: true of anything drawn with
// the device pixels when there are two or more of them to a Qt pixel.
bool HasFinerRowsThanQtPixels(const QImage& image, qreal ratio) {
    const int step = static_cast<int>(ratio);
    if (step < 2 || ratio != step) return true;
    for (int y = 0; y + 1 < image.height(); ++y) {
        if ((y + 1) % step == 0) continue;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(x, y + 1)) return true;
        }
    }
    return false;
}

class QtDensityTest : public QtPlatformTest {
protected:
    // A memo of one inch square at one inch from the screen's corner, its text area 45 twips inside.
    std::unique_ptr<QtMemoWindow> InchMemo() {
        auto memo = MemoAt(1, TwipRect{1440, 1440, 1440, 1440});
        memo->SetBackColor(MakeRgb(255, 255, 128));
        memo->SetText("");
        memo->Show();
        return memo;
    }

    void Move(QWidget* w, QPointF at) { SendMouse(w, QEvent::MouseMove, at); }
};

TEST_F(QtDensityTest, AnInchOfTwipsIsAnInchOfTheScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    std::printf("run at %d DPI: logical %.1f DPI, %.2f device pixels per pixel, %g twips per pixel\n",
                RunDpi(), screen->logicalDotsPerInch(), ratio, platform.TwipsPerPixelX().Value());
    // Twips per Qt pixel times device pixels per Qt pixel is what an inch of device pixels asks for.
    EXPECT_DOUBLE_EQ(platform.TwipsPerPixelX().Value() / ratio, 1440.0 / RunDpi());
    EXPECT_EQ(platform.TwipsPerPixelX(), platform.TwipsPerPixelY());

    auto memo = InchMemo();
    MemoWidget* w = memo->Widget();
    EXPECT_DOUBLE_EQ(w->width() * w->devicePixelRatioF(), RunDpi());
    EXPECT_DOUBLE_EQ(w->height() * w->devicePixelRatioF(), RunDpi());
    EXPECT_DOUBLE_EQ(w->x() * w->devicePixelRatioF(), RunDpi());
    // The screen is as many twips as it is inches.
    const TwipSize size = platform.ScreenSize();
    EXPECT_NEAR(size.width / 1440.0, screen->geometry().width() * ratio / RunDpi(), 0.01);

    // The editor: twips in, the same twips out.
    platform.EditorWidgetRef().SetGeometry(TwipRect{2880, 2880, 4320, 2880});
    const TwipRect editor = platform.EditorWidgetRef().Geometry();
    EXPECT_EQ(editor.left, 2880);
    EXPECT_EQ(editor.top, 2880);
    EXPECT_EQ(editor.width, 4320);
}

TEST_F(QtDensityTest, TheBandIs45TwipsWideAtEveryDensity) {
    auto memo = InchMemo();
    MemoWidget* w = memo->Widget();
    const TwipsPerPixel tpp = platform.TwipsPerPixelX();
    const QRect content = w->ContentPixels();
    // The last pixel that starts inside the band, and the first that starts at or after 45 twips.
    const int lastBand = tpp.ToPixels(44);
    EXPECT_EQ(content.left(), lastBand + 1);
    const qreal middle = content.center().y();
    Move(w, QPointF(lastBand, middle));
    // A position between Qt's pixels (a device pixel of a 1.5 ratio) still counts by its Qt pixel.
    Move(w, QPointF(content.left() - 0.3, middle));
    Move(w, QPointF(content.left(), middle));
    Move(w, QPointF(w->width() - 1, middle));
    ASSERT_EQ(sink.events.size(), 4u);
    EXPECT_EQ(sink.events[0].rfind("BandMove", 0), 0u) << sink.events[0];
    EXPECT_EQ(sink.events[1].rfind("BandMove", 0), 0u) << sink.events[1];
    EXPECT_EQ(sink.events[2].rfind("LabelMove", 0), 0u) << sink.events[2];
    EXPECT_EQ(sink.events[3].rfind("BandMove", 0), 0u) << sink.events[3];
}

TEST_F(QtDensityTest, TextPicturesAndCalendarsAreDrawnWithTheDevicePixels) {
    auto memo = InchMemo();
    MemoWidget* w = memo->Widget();
    const qreal ratio = w->devicePixelRatioF();
    // A calendar is drawn on the persistent canvas: a black box over the text area.
    memo->Canvas().FillBox(45, 45, 1440 - 45, 1440 - 45, MakeRgb(0, 0, 0));
    const QImage& canvas = w->Canvas();
    EXPECT_DOUBLE_EQ(canvas.devicePixelRatio(), ratio);
    EXPECT_EQ(canvas.size(), w->size() * ratio);

    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), w->size() * ratio);
    // Device pixels inside the band show the background, those of the text area the box.
    const int inset = static_cast<int>(std::ceil(w->ContentPixels().left() * ratio));
    EXPECT_EQ(shot.pixelColor(inset - 1, shot.height() / 2), QColor(255, 255, 128));
    EXPECT_EQ(shot.pixelColor(inset + 1, shot.height() / 2), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0, 0, 0));

    // Text, on the label and on the canvas (a calendar's days): drawn with the device pixels, the rows
    // of device pixels inside one of Qt's pixels differ somewhere, where a picture drawn with Qt's
    // pixels and scaled up would repeat each row.
    memo->ClearCanvas();
    MemoFont font;
    font.name = "IPAGothic";
    font.size = 20;
    memo->SetFont(font);
    memo->SetTextColor(MakeRgb(0, 0, 0));
    memo->SetText("永");
    EXPECT_TRUE(HasFinerRowsThanQtPixels(w->grab().toImage(), ratio));
    memo->SetText("");
    memo->Canvas().Text(90, 90, "永", font, MakeRgb(0, 0, 0));
    EXPECT_TRUE(HasFinerRowsThanQtPixels(w->grab().toImage(), ratio));
}

// The text area lies above the inner half of the border's wide lines: right-aligned text reaches the
// right edge of the text area and no border pixel shows inside it, while the lock mark (a box, not a
// border line) still reaches into the corner of the text area.
TEST_F(QtDensityTest, NoBorderLineCoversTheText) {
    auto memo = InchMemo();
    MemoWidget* w = memo->Widget();
    MemoFont font;
    font.name = "IPAGothic";
    font.size = 12;
    memo->SetFont(font);
    memo->SetTextColor(MakeRgb(0, 0, 0));
    memo->SetAlignment(Alignment::Right);
    memo->SetText("\r\nMMMM\r\nIIII");
    const Rgb grey = MakeRgb(128, 128, 128), white = MakeRgb(255, 255, 255), red = MakeRgb(255, 0, 0);
    sink.onPaint = [&](MemoPainter& p) {
        p.Line(1440, 0, 1440, 1440, grey, 8);
        p.Line(0, 1440, 1440, 1440, grey, 8);
        p.Line(0, 0, 1440, 0, white, 8);
        p.Line(0, 0, 0, 1440, white, 8);
        p.FillBox(1440 - 105, 0, 1440, 105, red);
    };
    w->update();
    const QImage shot = w->grab().toImage();
    const qreal ratio = w->devicePixelRatioF();
    const QRect content = w->ContentPixels();
    const QRect device(static_cast<int>(std::ceil(content.left() * ratio)),
                       static_cast<int>(std::ceil(content.top() * ratio)),
                       static_cast<int>(std::floor(content.width() * ratio)),
                       static_cast<int>(std::floor(content.height() * ratio)));
    int border = 0, rightmostInk = -1;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        for (int x = device.left(); x <= device.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c == QColor(128, 128, 128) || c == QColor(255, 255, 255)) ++border;
            if (c.red() < 100 && c.green() < 100) rightmostInk = std::max(rightmostInk, x);
        }
    }
    EXPECT_EQ(border, 0) << "border pixels inside the text area";
    EXPECT_GE(rightmostInk, device.right() - static_cast<int>(2 * ratio)) << "the text reaches the edge";
    // The band still shows the border.
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() / 2), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(device.right(), device.top()), QColor(255, 0, 0)) << "lock mark";
}

TEST_F(QtDensityTest, PictureScalingKeepsEnlargedPixelsCrispAndSmoothsReductions) {
    struct Row {
        const char* name;
        QSize from, to;
        Qt::TransformationMode mode;
    } rows[] = {
        {"SameSize", {32, 32}, {32, 32}, Qt::SmoothTransformation},
        {"Enlarged", {16, 16}, {96, 96}, Qt::FastTransformation},
        {"Reduced", {800, 600}, {80, 60}, Qt::SmoothTransformation},
        {"WiderOnly", {16, 16}, {32, 16}, Qt::FastTransformation},
        {"TallerButNarrower", {64, 16}, {32, 48}, Qt::FastTransformation},
    };
    for (const Row& r : rows) EXPECT_EQ(PictureScaling(r.from, r.to), r.mode) << r.name;

    // A 2 x 2 checker stretched over the text area shows only its two colours, in four blocks.
    auto memo = InchMemo();
    QImage checker(2, 2, QImage::Format_RGB32);
    checker.setPixel(0, 0, qRgb(0, 0, 0));
    checker.setPixel(1, 1, qRgb(0, 0, 0));
    checker.setPixel(1, 0, qRgb(255, 255, 255));
    checker.setPixel(0, 1, qRgb(255, 255, 255));
    memo->Widget()->SetPicture(checker);
    const QImage shot = memo->Widget()->grab().toImage();
    const qreal ratio = memo->Widget()->devicePixelRatioF();
    const QRect content = memo->Widget()->ContentPixels();
    int blended = 0;
    for (int y = static_cast<int>(std::ceil(content.top() * ratio));
         y < std::floor((content.bottom() + 1) * ratio); ++y) {
        for (int x = static_cast<int>(std::ceil(content.left() * ratio));
             x < std::floor((content.right() + 1) * ratio); ++x) {
            const QRgb c = shot.pixel(x, y) & 0xffffff;
            if (c != 0 && c != 0xffffff) ++blended;
        }
    }
    EXPECT_EQ(blended, 0);
}

}  // namespace
}  // namespace kamiba
