/*
 * Drives memo windows and the move outline through Qt and checks what reaches the program and what
 * appears on screen. Mouse and drop events are sent to the widget, pass through an event gate and
 * arrive at a recording sink, whose strings are compared with the expected ones. Painting is
 * checked on grabbed images, and geometry by converting twips to pixels at 15 to 1. Some effects
 * come only when events are handled or background reads finish, so the order of checks, waits and
 * event processing matters in those tests.
 */
#include "qt/windows/memo_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "pictures/picture_corpus.h"
#include "qt/desktop/fonts.h"
#include "qt/windows/convert.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"
#include "recording_sink.h"

namespace kamiba {
namespace {

// Reports the type of every event that reaches a widget.
class EventCounter final : public QObject {
public:
    // The callback runs before the widget itself handles the event. The watched object must
    // outlive the counter, whose destructor removes the filter from it, and so must the variables
    // the callback captures by reference.
    EventCounter(QObject* watched, std::function<void(QEvent::Type)> seen)
        : watched_(watched), seen_(std::move(seen)) {
        watched_->installEventFilter(this);
    }
    ~EventCounter() override { watched_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_) seen_(event->type());
        return false;
    }

private:
    QObject* watched_;
    std::function<void(QEvent::Type)> seen_;
};

class QtMemoWindowTest : public QtPlatformTest {
protected:
    // A memo of 200 x 100 pixels at (100, 20) with its text area 45 twips (3 pixels) inside.
    std::unique_ptr<QtMemoWindow> MakeMemo(int slot = 3) {
        return MemoAt(slot, TwipRect{1500, 300, 3000, 1500});
    }

    // The position is in pixels of the widget. As in Qt, button is the one that changed and
    // buttons are those held afterwards: a press names the button in both, a release leaves it out
    // of buttons, and a plain move has no button.
    static void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendMouse(w, type, QPointF(at), button, buttons, modifiers);
    }
};

TEST_F(QtMemoWindowTest, ScreenIs1280By1024At15TwipsPerPixel) {
    EXPECT_EQ(platform.TwipsPerPixelX(), (TwipsPerPixel{15, 1}));
    EXPECT_EQ(platform.TwipsPerPixelY(), (TwipsPerPixel{15, 1}));
    EXPECT_EQ(platform.PrimaryScreenRect(), (TwipRect{0, 0, 1280 * 15, 1024 * 15}));
    EXPECT_EQ(platform.ScreenSize(), (TwipSize{1280 * 15, 1024 * 15}));
    ASSERT_EQ(platform.ScreenRects().size(), 1u);
    EXPECT_EQ(platform.ScreenRects()[0], (TwipRect{0, 0, 1280 * 15, 1024 * 15}));
    EXPECT_EQ(platform.PrimaryScreenRect(), platform.ScreenRects()[0]);
}

TEST_F(QtMemoWindowTest, GeometryInTwipsBecomesWholePixels) {
    struct Row {
        TwipRect twips;
        QRect pixels;
    };
    // A TwipRect holds left, top, width and height. In the second row each number is 14 twips
    // beyond that of the first, and 1514 / 15 still gives 100. In the last row 15345 / 15 = 1023
    // is the bottom pixel line of the screen.
    const Row rows[] = {
        {{1500, 300, 3000, 1500}, {100, 20, 200, 100}},
        {{1514, 314, 3014, 1514}, {100, 20, 200, 100}},  // integer division, never rounding up
        {{0, 0, 300, 300}, {0, 0, 20, 20}},
        {{-1500, 15345, 3765, 1095}, {-100, 1023, 251, 73}},  // off screen stays where it is put
    };
    auto memo = MakeMemo();
    memo->Show();
    for (const Row& row : rows) {
        memo->SetGeometry(row.twips);
        EXPECT_EQ(memo->Widget()->geometry(), row.pixels) << row.twips.left << "," << row.twips.top;
    }
    memo->SetPixelGeometry(110, 25, 200, 100);
    EXPECT_EQ(memo->Widget()->geometry(), QRect(110, 25, 200, 100));
}

TEST_F(QtMemoWindowTest, IsAnOrdinaryFramelessWindowShownOnlyWhenAsked) {
    auto memo = MakeMemo();
    MemoWidget* w = memo->Widget();
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Not a tool window: window managers hide those of an inactive program, and Qt makes them transient.
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Window);
    // Showing a memo must not take the keyboard focus from the window the user is working in.
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(w->isVisible());
    memo->Show();
    EXPECT_TRUE(w->isVisible());
    memo->Hide();
    EXPECT_FALSE(w->isVisible());
}

// The core learns where the window is from Qt, which follows the window system's notifications;
// a hidden window is nowhere.
TEST_F(QtMemoWindowTest, TellsWhereTheWindowIsShown) {
    auto memo = MakeMemo();
    EXPECT_FALSE(memo->ShownTopLeft());
    memo->Show();
    EXPECT_EQ(memo->ShownTopLeft(), (PixelPoint{100, 20}));
    memo->SetGeometry(TwipRect{3000, 1500, 3000, 1500});
    EXPECT_EQ(memo->ShownTopLeft(), (PixelPoint{200, 100}));
    memo->Hide();
    EXPECT_FALSE(memo->ShownTopLeft());
}

// The final move of a drag waits for the window system: a shown window tells once it reports the
// window at the place asked (here at once, as a window manager that obeys does); a hidden one is
// placed without asking.
TEST_F(QtMemoWindowTest, AMoveIsAnsweredOnceTheWindowSystemShowsItThere) {
    RecordingSink moves;
    EventGate gate;
    gate.SetSink(&moves);
    // This widget is built without the platform, on a gate and sink of its own, so that the
    // recorded events come from it alone.
    MemoWidget w(gate, 4, TwipsPerPixel{}, TwipsPerPixel{});
    w.SetTwipGeometry(TwipRect{1500, 300, 3000, 1500});
    // The result tells whether an answer will follow. False means the hidden window was placed at
    // once and no MoveAnswered is to be awaited; true, as below, means the sink will hear of it.
    EXPECT_FALSE(w.AskPixelGeometry(QRect(50, 60, 200, 100)));
    EXPECT_EQ(w.geometry(), QRect(50, 60, 200, 100));
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    // Drops whatever showing the window recorded, so that the comparison below sees nothing but
    // the answer to the move.
    moves.events.clear();
    EXPECT_TRUE(w.AskPixelGeometry(QRect(120, 80, 200, 100)));
    ASSERT_TRUE(WaitFor([&] { return !moves.events.empty(); }));
    EXPECT_EQ(moves.events, (std::vector<std::string>{"MoveAnswered 4 120 80 there"}));
    EXPECT_EQ(w.pos(), QPoint(120, 80));
}

// Tiling window managers float a window whose least and greatest sizes are equal: a memo's size
// hints follow every size the program gives it, growing and shrinking, shown or hidden.
TEST_F(QtMemoWindowTest, ItsSizeHintsAreItsSize) {
    auto memo = MakeMemo();
    MemoWidget* w = memo->Widget();
    struct Row {
        const char* name;
        std::function<void()> place;
        QRect pixels;
    };
    // The rows run in order on one memo, and each starts from the state the previous one left.
    // Moving a row changes what it tests: "moved alone" checks a move only because the row before
    // it already set the size to 100 x 50.
    const Row rows[] = {
        {"made", [] {}, QRect(100, 20, 200, 100)},
        {"grown while hidden",
         [&] {
             memo->SetGeometry(TwipRect{1500, 300, 4500, 3000});
         },
         QRect(100, 20, 300, 200)},
        {"shown", [&] { memo->Show(); }, QRect(100, 20, 300, 200)},
        {"shrunk and moved",
         [&] {
             memo->SetGeometry(TwipRect{3000, 1500, 1500, 750});
         },
         QRect(200, 100, 100, 50)},
        {"moved alone",
         [&] {
             memo->SetGeometry(TwipRect{4500, 1500, 1500, 750});
         },
         QRect(300, 100, 100, 50)},
        {"dropped at a drag's end", [&] { memo->SetPixelGeometry(40, 30, 250, 120); },
         QRect(40, 30, 250, 120)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.place();
        EXPECT_EQ(w->geometry(), r.pixels);
        // Qt clamps a widget's size to these limits, so they have to change together with the
        // geometry. A maximum left at 200 x 100 would stop the growth to 300 x 200, and a minimum
        // left at 300 x 200 would stop the shrinking to 100 x 50.
        EXPECT_EQ(w->minimumSize(), r.pixels.size());
        EXPECT_EQ(w->maximumSize(), r.pixels.size());
    }
}

// A screen reader finds each memo as a note named by its first line, its whole text readable.
TEST_F(QtMemoWindowTest, AScreenReaderReadsTheShownText) {
    struct Row {
        const char* name;
        std::string text;
        QString accessibleName;
        QString whole;
    };
    const Row rows[] = {
        {"one line", "memo", QStringLiteral("memo"), QStringLiteral("memo")},
        {"several lines", "買い物\r\n牛乳\r\nパン", QStringLiteral("買い物"),
         QStringLiteral("買い物\n牛乳\nパン")},
        {"blank", " ", QStringLiteral("（空）"), QStringLiteral(" ")},
    };
    auto memo = MakeMemo();
    memo->Show();
    // The interface is fetched once and used for all the rows, so it has to read the memo's
    // current text and not a copy made at the start. Qt keeps and owns it; it is not deleted here.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(memo->Widget());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Note);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memo->SetText(row.text);
        EXPECT_EQ(reader->text(QAccessible::Name), row.accessibleName);
        QAccessibleTextInterface* text = reader->textInterface();
        ASSERT_NE(text, nullptr);
        // Line breaks count as one character, since the carriage returns are left out: the
        // shopping list has 3 + 1 + 2 + 1 + 2 = 9 characters, not 11.
        EXPECT_EQ(text->characterCount(), row.whole.size());
        EXPECT_EQ(text->text(0, text->characterCount()), row.whole);
        // The end offset is exclusive, so this asks for the second character alone. For the blank
        // memo, whose text is one space, offset 1 is already the end and the answer must be empty.
        EXPECT_EQ(text->text(1, 2), row.whole.mid(1, 1));
    }
}

TEST_F(QtMemoWindowTest, TopmostChangesTheNativeFlagWithoutRecreatingTheWindow) {
    auto memo = MakeMemo();
    memo->Show();
    MemoWidget* w = memo->Widget();
    // QWidget::setWindowFlags would hide the widget and might give it a new native window. The
    // same id and unbroken visibility after the change show that neither happened.
    const WId before = w->winId();
    memo->SetTopmost(true);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_TRUE(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->winId(), before);
    memo->SetTopmost(false);
    EXPECT_FALSE(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->isVisible());

    // Asked before the window exists, the flag arrives when it is shown.
    auto later = MakeMemo(4);
    later->SetTopmost(true);
    later->Show();
    EXPECT_TRUE(later->Widget()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(QtMemoWindowTest, MouseOnTheTextAreaAndOnTheBandGoToTheirOwnHandlers) {
    auto memo = MakeMemo();
    memo->Show();
    QWidget* w = memo->Widget();

    // Text area: twips relative to the text area (pixel 50 is 47 pixels inside the 3-pixel inset).
    Send(w, QEvent::MouseButtonPress, {50, 40}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // Held, the text area keeps the pointer even over the band.
    Send(w, QEvent::MouseMove, {1, 1}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // The release lies on the band but belongs to the press in the text area, so it is reported as
    // LabelUp. Its position is measured from the text area and goes negative: (1 - 3) * 15 = -30.
    Send(w, QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::NoButton);
    // Band: twips of the window.
    Send(w, QEvent::MouseButtonPress, {1, 2}, Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier | Qt::AltModifier);
    // The rule holds the other way round too: a drag begun on the band stays with the band over
    // the text, and its position stays that of the window, 100 * 15 = 1500 and 50 * 15 = 750.
    Send(w, QEvent::MouseMove, {100, 50}, Qt::NoButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, {100, 50}, Qt::LeftButton, Qt::NoButton);
    // Free moves go by position.
    Send(w, QEvent::MouseMove, {199, 50}, Qt::NoButton, Qt::NoButton);
    Send(w, QEvent::MouseMove, {100, 50}, Qt::NoButton, Qt::NoButton);
    Send(w, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    Send(w, QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton, Qt::NoButton);

    // Each string holds the handler, the slot, the button or the buttons held, the modifiers and
    // the position in twips. Shift gives s1, and Control with Alt s6. A text area position is
    // (pixel - 3) * 15, so pixel 50 gives 705; a band position is pixel * 15, so pixel 199 gives
    // 2985.
    const std::vector<std::string> expected = {
        "LabelDown 3 L s1 705 555", "LabelMove 3 1 s1 -30 -30",  "LabelUp 3 L s0 -30 -30",
        "BandDown 3 L s6 15 30",    "BandMove 3 1 s0 1500 750",  "BandUp 3 L s0 1500 750",
        "BandMove 3 0 s0 2985 750", "LabelMove 3 0 s0 1455 705", "LabelDown 3 R s0 105 105",
        "LabelUp 3 R s0 105 105",
    };
    EXPECT_EQ(sink.events, expected);
}

TEST_F(QtMemoWindowTest, EveryBandPixelLiesInAResizeZone) {
    // The program resizes by the edge whose 45-twip zone holds the pointer's twip position, and takes
    // a pointer over the text area for a move. Where twips and pixels do not divide evenly, a pixel on
    // the band must still report a twip position inside a zone.
    struct Row {
        TwipsPerPixel tpp;
        int size;
    };
    // Several sizes leave a remainder: 1001 twips at 8 to the pixel make 125 pixels and one twip
    // over. There the right and bottom edges of the text area fall inside a pixel, which must go
    // to one side or the other.
    const Row rows[] = {{{15, 1}, 1000}, {{15, 1}, 3765},  {{15, 1}, 1095}, {{15, 1}, 300},
                        {{12, 1}, 1000}, {{12, 1}, 3765},  {{8, 1}, 1001},  {{15, 2}, 3765},
                        {{15, 2}, 1001}, {{144, 11}, 3765}};
    constexpr int kBand = 45;
    for (const Row& row : rows) {
        RecordingSink rowSink;
        EventGate gate;
        gate.SetSink(&rowSink);
        MemoWidget w(gate, 1, row.tpp, row.tpp);
        w.SetTwipGeometry(TwipRect{0, 0, row.size, row.size});
        w.SetContentRect(design::MemoContentRect(row.size, row.size));
        const QRect content = w.ContentPixels();
        const int pixels = row.tpp.ToPixels(row.size);
        for (int p = 0; p < pixels; ++p) {
            // Two scans through the middle of the window, one across and one down, meet all four
            // bands and the text area without visiting the whole surface.
            for (const QPoint at : {QPoint(p, pixels / 2), QPoint(pixels / 2, p)}) {
                rowSink.events.clear();
                Send(&w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
                ASSERT_EQ(rowSink.events.size(), 1u);
                int x = 0, y = 0;
                char what[16] = {};
                // The literal part of the format also checks slot 1, no button held and no
                // modifiers. All three conversions must succeed, and the width 15 leaves room for
                // the terminator in the 16-character buffer.
                ASSERT_EQ(std::sscanf(rowSink.events[0].c_str(), "%15s 1 0 s0 %d %d", what, &x, &y), 3);
                const bool label = std::string(what) == "LabelMove";
                // LabelMove counts from the text area's corner and the band from the window's.
                // Adding the corner back gives both the same origin, so that one zone test serves
                // for either.
                if (label) {
                    x += row.tpp.ToTwips(content.left());
                    y += row.tpp.ToTwips(content.top());
                }
                auto inZone = [&](int t) { return t < kBand || t >= row.size - kBand; };
                // The two answers must agree exactly: the text area gets a pixel if and only if
                // neither coordinate lies in a zone. For a size of 1000 the zones are twips 0 to
                // 44 and 955 upwards.
                EXPECT_EQ(label, !inZone(x) && !inZone(y))
                    << "tpp " << row.tpp.Value() << " size " << row.size << " pixel " << at.x() << ","
                    << at.y();
            }
        }
    }
    // 1000 twips at 15: the text area ends at twip 955, inside pixel 63, whose position 945 is text.
    MemoWidget w(platform.Gate(), 1, TwipsPerPixel{15, 1}, TwipsPerPixel{15, 1});
    w.SetTwipGeometry(TwipRect{0, 0, 1000, 1000});
    w.SetContentRect(TwipRect{45, 45, 910, 910});
    // The area runs from pixel 3 to pixel 63, because pixel 64 reports 960, which is past 955.
    // Dividing the width alone, 910 / 15, would give 60 and leave pixel 63 to the band although
    // its position is no resize zone.
    EXPECT_EQ(w.ContentPixels(), QRect(3, 3, 61, 61));
    EXPECT_EQ(w.geometry(), QRect(0, 0, 66, 66));
}

TEST_F(QtMemoWindowTest, DoubleClickOnTheTextAreaOnly) {
    auto memo = MakeMemo(7);
    memo->Show();
    QWidget* w = memo->Widget();
    Send(w, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
    Send(w, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
    Send(w, QEvent::MouseButtonDblClick, {1, 50}, Qt::LeftButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, {1, 50}, Qt::LeftButton, Qt::NoButton);
    // The second press of a double click arrives as LabelDouble in place of another LabelDown, and
    // its release is still reported. On the band the double click itself reports nothing, and just
    // the BandUp of its release follows.
    const std::vector<std::string> expected = {
        "LabelDown 7 L s0 705 705", "LabelUp 7 L s0 705 705", "LabelDouble 7",
        "LabelUp 7 L s0 705 705",   "BandUp 7 L s0 15 750",
    };
    EXPECT_EQ(sink.events, expected);
}

TEST_F(QtMemoWindowTest, DropsReachTheMemoOnlyWhileItAcceptsThem) {
    auto memo = MakeMemo(2);
    memo->Show();
    QWidget* w = memo->Widget();
    // Sends the enter event and then the drop, whatever the answer to the first was, so that the
    // sink also shows whether the drop itself was refused. The result is the answer to the enter
    // event. The web address is not a local file and must be missing from the recorded paths.
    auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.bmp")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/b c.txt")),
                      QUrl(QStringLiteral("https://example.invalid/x"))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        QDropEvent dropEvent(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &dropEvent);
        return enter.isAccepted();
    };
    EXPECT_FALSE(drop());
    EXPECT_TRUE(sink.With("Drop").empty());
    memo->SetAcceptDrops(true);
    EXPECT_TRUE(drop());
    EXPECT_EQ(sink.With("Drop"), (std::vector<std::string>{"Drop 2 /tmp/a.bmp /tmp/b c.txt"}));
    {
        // While a dialog is open the drop is refused, not lost.
        EventGate::ModalScope modal(platform.Gate());
        EXPECT_FALSE(drop());
        EXPECT_EQ(sink.With("Drop").size(), 1u);
    }
    memo->SetAcceptDrops(false);
    drop();
    EXPECT_EQ(sink.With("Drop").size(), 1u);
}

TEST_F(QtMemoWindowTest, DroppedNamesThatAreNoUtf8ReachTheProgramAsTheirBytes) {
    auto memo = MakeMemo(2);
    memo->Show();
    memo->SetAcceptDrops(true);
    QMimeData mime;
    // The list is given as raw bytes because the first name is not valid UTF-8 once its percent
    // signs are decoded. The expected result also shows the other rules: comment lines are
    // skipped, localhost counts as this machine, %20 becomes a space, and files of another host
    // and web addresses are dropped.
    mime.setData(QStringLiteral("text/uri-list"),
                 "file:///tmp/%93%FA%96%7B.txt\r\n# a comment\r\nfile://localhost/tmp/a%20b.bmp\r\n"
                 "file://elsewhere/tmp/x.txt\r\nhttps://example.invalid/y\r\n");
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->Widget(), &enter);
    QDropEvent dropEvent(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->Widget(), &dropEvent);
    EXPECT_EQ(sink.With("Drop"), (std::vector<std::string>{"Drop 2 /tmp/\x93\xFA\x96\x7B.txt /tmp/a b.bmp"}));

    // Such a file is read by those bytes.
    const std::string name = QFile::encodeName(dir.path()).toStdString() + "/\x93\xFA\x96\x7B.txt";
    // fopen takes the name as plain bytes, whereas a QString path would first have to decode them.
    // The directory part comes from Qt and is encoded to bytes before the name is joined to it.
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("memo text", f);
    std::fclose(f);
    EXPECT_EQ(platform.ReadFileStart(name, 4), std::optional<std::string>("memo"));
}

TEST_F(QtMemoWindowTest, PaintsBackgroundTextAndWhatTheProgramDraws) {
    auto memo = MakeMemo();
    memo->SetBackColor(MakeRgb(255, 255, 128));
    memo->SetTextColor(MakeRgb(0, 0, 255));
    // Full-width squares in a Japanese family: two lines of them at 20 points.
    MemoFont font = platform.DefaultFont();
    font.name = ToStdString(JapaneseFontFamily());
    font.size = 20;
    memo->SetFont(font);
    memo->SetText("■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■■");
    // The program's drawing uses twips of the window and comes on top. The box covers pixels 197
    // to 199 across and 0 to 2 down. The line lies at 1500 / 15 = 100, just below the last pixel
    // row, so what shows in row 98 is the upper part of its thickness.
    sink.onPaint = [](MemoPainter& p) {
        p.FillBox(3000 - 45, 0, 3000, 45, MakeRgb(255, 0, 0));
        p.Line(0, 1500, 3000, 1500, MakeRgb(128, 128, 128), 8);
    };
    memo->Show();
    const QImage image = memo->Widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 92), QColor(255, 255, 128));  // background, below the text line
    EXPECT_EQ(image.pixelColor(198, 1), QColor(255, 0, 0));       // lock mark corner
    EXPECT_EQ(image.pixelColor(100, 98), QColor(128, 128, 128));  // bottom border line
    // The text wraps inside the text area: blue on the first and the second line, none in the band.
    int blueFirst = 0, blueSecond = 0, blueBand = 0;
    // The line height comes from the font the widget really uses, so that the rows sampled below
    // run through the middle of the first and the second text line whichever family was found.
    const int lineHeight = QFontMetrics(memo->Widget()->TextFont()).height();
    for (int x = 0; x < image.width(); ++x) {
        // Text pixels are told from the rest by high blue and low red together: the background has
        // red 255 and the border grey has red 128. Columns below 3 and from 197 on are the band,
        // where no text may appear.
        if (image.pixelColor(x, 3 + lineHeight / 2).blue() > 200 &&
            image.pixelColor(x, 3 + lineHeight / 2).red() < 60) {
            (x < 3 || x >= 197 ? blueBand : blueFirst)++;
        }
        if (image.pixelColor(x, 3 + lineHeight + lineHeight / 2).blue() > 200 &&
            image.pixelColor(x, 3 + lineHeight + lineHeight / 2).red() < 60) {
            ++blueSecond;
        }
    }
    EXPECT_GT(blueFirst, 50);
    EXPECT_GT(blueSecond, 50);
    EXPECT_EQ(blueBand, 0);
}

TEST_F(QtMemoWindowTest, RepaintsOnlyWhenWhatItShowsChanges) {
    auto memo = MakeMemo();
    const MemoFont font = platform.DefaultFont();
    // Sets all the attributes again, changed or not, as a refresh of the whole memo does. The
    // setters therefore have to compare with the present value themselves before they ask for a
    // repaint.
    auto showAll = [&](Rgb back, const std::string& text) {
        memo->SetBackColor(back);
        memo->SetTextColor(MakeRgb(0, 0, 0));
        memo->SetFont(font);
        memo->SetAlignment(Alignment::Left);
        memo->SetText(text);
    };
    showAll(MakeRgb(255, 255, 128), "14:07");
    memo->Show();
    // Lets the paints caused by showing the memo pass before the counter is attached; otherwise
    // they would be counted against the unchanged refreshes.
    Spin(100);
    int paints = 0;
    EventCounter counter(memo->Widget(), [&](QEvent::Type type) { paints += type == QEvent::Paint ? 1 : 0; });
    for (int i = 0; i < 5; ++i) showAll(MakeRgb(255, 255, 128), "14:07");
    // That nothing happens cannot be waited for as a condition, so the test gives a repaint a
    // fixed time in which to appear.
    Spin(100);
    EXPECT_EQ(paints, 0);
    showAll(MakeRgb(0, 0, 127), "14:07");
    EXPECT_TRUE(WaitFor([&] { return paints > 0; }));
    paints = 0;
    showAll(MakeRgb(0, 0, 127), "14:08");
    EXPECT_TRUE(WaitFor([&] { return paints > 0; }));
}

TEST_F(QtMemoWindowTest, CanvasKeepsItsDrawingUntilCleared) {
    auto memo = MakeMemo();
    memo->SetBackColor(MakeRgb(255, 255, 255));
    memo->SetText("");
    memo->Show();
    memo->Canvas().FillBox(150, 150, 450, 450, MakeRgb(0, 0, 255));
    EXPECT_EQ(memo->Widget()->grab().toImage().pixelColor(20, 20), QColor(0, 0, 255));
    // Growing the window keeps what was drawn.
    memo->SetGeometry(TwipRect{1500, 300, 6000, 3000});
    // This box covers pixels 300 to 319 across and 150 to 169 down, outside the former 200 x 100
    // window. It shows that the grown canvas can be drawn on in its new part.
    memo->Canvas().FillBox(4500, 2250, 4800, 2550, MakeRgb(255, 0, 0));
    QImage image = memo->Widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(310, 160), QColor(255, 0, 0));
    memo->ClearCanvas();
    EXPECT_EQ(memo->Widget()->grab().toImage().pixelColor(20, 20), QColor(255, 255, 255));
    const TwipSize size = memo->Canvas().TextSize("00", platform.DefaultFont());
    EXPECT_GT(size.width, 0);
    // A text is measured in whole pixels and then given in twips, so the width is a multiple of
    // 15.
    EXPECT_EQ(size.width % 15, 0);
    EXPECT_GT(size.height, 0);
}

TEST_F(QtMemoWindowTest, PointerShapes) {
    auto memo = MakeMemo();
    // Qt names the diagonal cursors by their slope: SizeBDiag joins top right and bottom left,
    // SizeFDiag top left and bottom right. Swapping them would show the wrong arrow at the
    // corners. Default comes last, so that it has to undo a resize shape.
    const struct {
        PointerShape shape;
        Qt::CursorShape cursor;
    } rows[] = {{PointerShape::SizeNESW, Qt::SizeBDiagCursor},
                {PointerShape::SizeNS, Qt::SizeVerCursor},
                {PointerShape::SizeNWSE, Qt::SizeFDiagCursor},
                {PointerShape::SizeWE, Qt::SizeHorCursor},
                {PointerShape::Default, Qt::ArrowCursor}};
    for (const auto& row : rows) {
        memo->SetPointer(row.shape);
        EXPECT_EQ(memo->Widget()->cursor().shape(), row.cursor) << static_cast<int>(row.shape);
    }
}

TEST_F(QtMemoWindowTest, AMemoRemovedInsideItsOwnPressIsDeletedAfterwards) {
    auto memo = MakeMemo();
    memo->Show();
    // A QPointer becomes null when its widget is deleted, which lets the test see the moment of
    // deletion without touching freed memory.
    QPointer<MemoWidget> widget = memo->Widget();
    // The handler destroys the memo while its widget is still delivering the press. Deleting the
    // widget right there would make the event code return into a destroyed object, so it is hidden
    // now and deleted later.
    sink.onLabelDown = [&] { memo.reset(); };
    Send(widget, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    ASSERT_FALSE(memo);
    ASSERT_FALSE(widget.isNull());
    EXPECT_FALSE(widget->isVisible());
    // No more events reach the program from the removed memo.
    Send(widget, QEvent::MouseButtonRelease, {50, 50}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(sink.events.size(), 1u);
    // Runs the postponed deletion explicitly, since no event loop is running here that would get
    // to it by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());

    // Outside any handler (the program ending) the window goes at once.
    auto other = MakeMemo(4);
    QPointer<MemoWidget> otherWidget = other->Widget();
    other.reset();
    EXPECT_TRUE(otherWidget.isNull());
}

TEST_F(QtMemoWindowTest, PictureIsShownAndAnUnreadableOneKeepsThePrevious) {
    const QString bmp = GreenBitmap();
    auto memo = MakeMemo();
    memo->SetBackColor(MakeRgb(255, 255, 255));
    memo->SetText("");
    memo->Show();
    memo->SetPicture(bmp.toStdString());
    EXPECT_TRUE(memo->Widget()->HasPicture());
    EXPECT_EQ(memo->Widget()->grab().toImage().pixelColor(100, 50), QColor(0, 255, 0));
    EXPECT_EQ(memo->Widget()->grab().toImage().pixelColor(1, 1), QColor(255, 255, 255));
    // A path that cannot be read leaves the former picture in place, whereas the empty path below
    // takes it away.
    memo->SetPicture("/nonexistent/picture.bmp");
    EXPECT_TRUE(memo->Widget()->HasPicture());
    memo->SetPicture("");
    EXPECT_FALSE(memo->Widget()->HasPicture());
}

TEST_F(QtMemoWindowTest, APictureLetGoOnceDrawnIsDrawnTheSameAfterATextEditAndAResize) {
    // Stripes larger than the text area: the memo shows them reduced.
    QImage stripes(600, 300, QImage::Format_RGB32);
    // The narrow pattern, in cells of 7 by 5 pixels, makes small differences in scaling or
    // position visible when whole images are compared.
    for (int y = 0; y < stripes.height(); ++y) {
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, ((x / 7 + y / 5) % 3) == 0 ? qRgb(200, 30, 90) : qRgb(20, 160, 240));
    }
    const QString path = dir.filePath(QStringLiteral("stripes.bmp"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(corpus::Bmp(stripes, {24}));
    }
    // The same memo drawn from the picture as read, by a cache of its own, never let go.
    const auto asRead = [&](const TwipRect& geometry, const TwipRect& content, const std::string& text) {
        auto memo = MemoAt(9, geometry);
        memo->SetContentRect(content);
        memo->SetText(text);
        memo->Show();
        PictureCache own;
        ShownPicture shown;
        const QRect area = memo->Widget()->ContentPixels();
        // The picture is asked for at the size of the text area and must be ready on return, since
        // the image is handed to the widget straight away. That bypasses the platform's cache, so
        // the grab can serve as the reference.
        EXPECT_EQ(own.Picture(path.toStdString(), area.size(), memo->Widget(), {}, &shown),
                  PictureCache::Outcome::Shown);
        memo->Widget()->SetPicture(shown.image);
        return memo->Widget()->grab().toImage();
    };

    const TwipRect small{1500, 300, 3000, 1500}, smallContent{45, 45, 2910, 1410};
    auto memo = MakeMemo();
    memo->SetContentRect(smallContent);
    memo->SetText("");
    memo->Show();
    memo->SetPicture(path.toStdString());
    MemoWidget* widget = memo->Widget();
    // This has to be checked before any events are handled, because drawing the memo is what lets
    // the unpacked picture go.
    ASSERT_TRUE(widget->HoldsUnpackedPicture());
    // Once drawn, the memo holds the picture packed only.
    QApplication::processEvents();
    EXPECT_FALSE(widget->HoldsUnpackedPicture());
    EXPECT_TRUE(widget->HasPicture());
    // The picture is stretched to the text area, here 2910 / 15 = 194 by 1410 / 15 = 94 pixels,
    // and does not keep the 2 to 1 proportions of the stripes.
    EXPECT_EQ(widget->PictureSize(), widget->ContentPixels().size());
    // The grab draws from the packed picture. The comparison is exact, pixel by pixel, so packing
    // must lose nothing.
    EXPECT_EQ(widget->grab().toImage(), asRead(small, smallContent, ""));
    // Unpacked for a repaint, it stays for the next ones (a clock memo repaints every second).
    EXPECT_TRUE(widget->HoldsUnpackedPicture());
    memo->SetText("メモ\r\nabc");
    EXPECT_EQ(widget->grab().toImage(), asRead(small, smallContent, "メモ\r\nabc"));

    const TwipRect large{1500, 300, 6000, 3000}, largeContent{45, 45, 5910, 2910};
    memo->SetGeometry(large);
    memo->SetContentRect(largeContent);
    // The new size may need another read in the background. Waiting for it first and then handling
    // events draws the new picture, after which its unpacked form is let go again.
    platform.Pictures().WaitForReads();
    QApplication::processEvents();
    EXPECT_FALSE(widget->HoldsUnpackedPicture());
    EXPECT_EQ(widget->PictureSize(), widget->ContentPixels().size());
    EXPECT_EQ(widget->grab().toImage(), asRead(large, largeContent, "メモ\r\nabc"));
}

TEST_F(QtMemoWindowTest, APictureThatTakesLongComesAfterTheMemoIsShownAtItsSize) {
    const QString wmf = dir.filePath(QStringLiteral("patblt.wmf"));
    QFile file(wmf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(corpus::FloodMetafile(corpus::Flood::InvertingPatBlt, 1000));
    file.close();
    auto memo = MakeMemo();
    memo->SetGeometry(TwipRect{0, 0, 3000, 1500});
    memo->SetContentRect(TwipRect{45, 45, 2910, 1410});
    memo->Show();
    memo->SetPicture(wmf.toStdString());
    // SetPicture has returned while the slow file is still being read, so the memo is on screen
    // without a picture. WaitForReads then blocks until the result has reached the widget.
    EXPECT_FALSE(memo->Widget()->HasPicture());
    platform.Pictures().WaitForReads();
    ASSERT_TRUE(memo->Widget()->HasPicture());
    EXPECT_EQ(memo->Widget()->PictureSize(), QSize(194, 94));
    // A larger memo reads it again at its new size.
    memo->SetGeometry(TwipRect{0, 0, 6000, 3000});
    memo->SetContentRect(TwipRect{45, 45, 5910, 2910});
    platform.Pictures().WaitForReads();
    // The size follows the new text area: 5910 / 15 = 394 and 2910 / 15 = 194. Keeping the first
    // result would still give 194 x 94.
    EXPECT_EQ(memo->Widget()->PictureSize(), QSize(394, 194));
}

TEST_F(QtMemoWindowTest, MoveOutlineIsAOnePixelRingAboveEverything) {
    MoveOutline& outline = platform.Outline();
    // A PixelRect holds left, top, right and bottom, unlike a QRect: 300 - 100 and 120 - 20 make
    // the outline 200 x 100.
    platform.ShowMoveOutline(PixelRect{100, 20, 300, 120});
    EXPECT_TRUE(outline.isVisible());
    EXPECT_EQ(outline.geometry(), QRect(100, 20, 200, 100));
    // The outline lies under the pointer during a drag. Being transparent for input, it lets the
    // mouse events through to the windows below, and bypassing the window manager keeps it from
    // being placed or decorated.
    const Qt::WindowFlags flags = outline.windowFlags();
    for (Qt::WindowType f : {Qt::FramelessWindowHint, Qt::X11BypassWindowManagerHint,
                             Qt::WindowStaysOnTopHint, Qt::WindowTransparentForInput}) {
        EXPECT_TRUE(flags.testFlag(f)) << f;
    }
    // The mask cuts the window down to its outermost pixels, from (0, 0) to (199, 99), so what
    // lies inside the ring stays visible.
    const QRegion ring = outline.mask();
    EXPECT_TRUE(ring.contains(QPoint(0, 0)));
    EXPECT_TRUE(ring.contains(QPoint(199, 99)));
    EXPECT_TRUE(ring.contains(QPoint(100, 0)));
    EXPECT_FALSE(ring.contains(QPoint(1, 1)));
    EXPECT_FALSE(ring.contains(QPoint(100, 50)));
    platform.ShowMoveOutline(PixelRect{110, 25, 310, 125});
    EXPECT_EQ(outline.geometry(), QRect(110, 25, 200, 100));
    platform.HideMoveOutline();
    // Hiding takes effect when events are handled and not within the call, which is what lets the
    // next test replace the outline without a flicker.
    QApplication::processEvents();
    EXPECT_FALSE(outline.isVisible());
}

TEST_F(QtMemoWindowTest, ADragStepMovesTheOutlineWithoutHidingIt) {
    MoveOutline& outline = platform.Outline();
    platform.ShowMoveOutline(PixelRect{100, 20, 300, 120});
    int hides = 0;
    int shows = 0;
    EventCounter counter(&outline, [&](QEvent::Type type) {
        if (type == QEvent::Hide) ++hides;
        if (type == QEvent::Show) ++shows;
    });
    // Each pointer step takes the outline away and draws it again at the new place, in one handler.
    for (int step = 1; step <= 3; ++step) {
        platform.HideMoveOutline();
        // Showing again before events are handled cancels the pending hide. The bottom edge grows
        // with the step as well, so the mask has to be made anew: the third step gives 303 - 103 =
        // 200 by 123 - 20 = 103 pixels.
        platform.ShowMoveOutline(PixelRect{100 + step, 20, 300 + step, 120 + step});
        QApplication::processEvents();
    }
    EXPECT_TRUE(outline.isVisible());
    EXPECT_EQ(outline.geometry(), QRect(103, 20, 200, 103));
    EXPECT_TRUE(outline.mask().contains(QPoint(199, 102)));
    EXPECT_FALSE(outline.mask().contains(QPoint(100, 50)));
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(shows, 0);
    // The release takes it away for good.
    platform.HideMoveOutline();
    // With no new outline following, the pending hide goes through, and the counter sees exactly
    // one Hide for the whole drag.
    EXPECT_TRUE(WaitFor([&] { return !outline.isVisible(); }));
    EXPECT_EQ(hides, 1);
}

}  // namespace
}  // namespace kamiba
