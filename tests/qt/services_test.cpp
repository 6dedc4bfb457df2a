/*
 * Checks the platform's services against real files, the clipboard, the clock and a worker thread,
 * and then the choices made at startup. The first group goes through the platform object of the
 * shared fixture, with its input files written into a temporary folder. The startup tests call
 * free functions, mostly with tables of rows whose names show up in a failure. Tests that change
 * environment variables save them first and put them back at the end, since the whole process
 * shares them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pictures/picture_corpus.h"
#include "qt/desktop/startup.h"
#include "qt/pictures/pictures.h"
#include "qt/reach/command_line.h"
#include "qt/windows/convert.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"

namespace kamiba {
namespace {

// Low byte first, as bitmap and icon files store their numbers: 0x0102 is appended as 02 01.
void Put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void Put32(QByteArray& b, quint32 v) {
    // The low half goes first, which together with Put16 gives four bytes in little-endian order.
    Put16(b, quint16(v & 0xFFFF)), Put16(b, quint16(v >> 16));
}

// A 4 x 2 bitmap with 8-bit run-length encoding: the bottom row red, the top row blue.
QByteArray Rle8Bitmap() {
    // The first run belongs to the bottom row because bitmap rows are stored from the bottom up.
    // It uses the first palette entry, red, and the second run uses blue.
    return corpus::RleBitmap(1,
                             QByteArray::fromHex("04000000"
                                                 "04010000"
                                                 "0001"),
                             {4, 2}, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
}

// An icon file holding a 16 x 16 and a 48 x 48 image (32 bits, bottom-up, empty AND mask), small first.
QByteArray TwoSizeIcon() {
    // Directory and images grow side by side and are joined at the end, so each entry can be
    // written as soon as its image's size is known.
    QByteArray header, images;
    Put16(header, 0);
    Put16(header, 1);
    Put16(header, 2);
    const int sizes[] = {16, 48};
    // Image data starts after the 6-byte header and two 16-byte entries, at 38. The small image
    // takes 40 + 1024 + 64 = 1128 bytes, so the large one starts at 1166.
    quint32 offset = 6 + 2 * 16;
    for (int size : sizes) {
        QByteArray dib;
        Put32(dib, 40);
        Put32(dib, quint32(size));
        // An icon's bitmap header gives twice the height, because it counts the colour rows and
        // the mask rows together.
        Put32(dib, quint32(size * 2));
        Put16(dib, 1);
        Put16(dib, 32);
        // These 24 zero bytes complete the 40-byte header, after the 16 bytes written above.
        for (int i = 0; i < 6; ++i) Put32(dib, 0);
        // The two images differ in colour, so a pixel tells which one was loaded: in blue, green,
        // red, alpha order the 48 x 48 one is green and the other red.
        for (int i = 0; i < size * size; ++i)
            dib.append(QByteArray::fromHex(size == 48 ? "00ff00ff" : "0000ffff"));
        // A mask row has one bit per pixel, padded to 4 bytes: 16 pixels need 4 bytes and 48 need
        // 8. All bits stay zero.
        dib.append(QByteArray(((size + 31) / 32) * 4 * size, '\0'));
        header.append(char(size)).append(char(size)).append(char(0)).append(char(0));
        Put16(header, 1);
        Put16(header, 32);
        Put32(header, quint32(dib.size()));
        Put32(header, offset);
        offset += quint32(dib.size());
        images.append(dib);
    }
    return header + images;
}

// True only when the file opened and took all the bytes; an empty array counts as success, since 0
// bytes written equals its size. An old file at the path is emptied first.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class QtServicesTest : public QtPlatformTest {};

// At 15 twips to the pixel, 30 x 20 pixels must come back as 450 x 300 twips. Junk, a missing
// file, a folder and an empty path all give nullopt.
TEST_F(QtServicesTest, PicturesLoadWithTheirSizeInTwips) {
    const QString bmp = dir.filePath(QStringLiteral("plain.bmp"));
    QImage(30, 20, QImage::Format_RGB32).save(bmp, "BMP");
    const QString rle = dir.filePath(QStringLiteral("packed.rle"));
    ASSERT_TRUE(Write(rle, Rle8Bitmap()));
    const QString ico = dir.filePath(QStringLiteral("two.ico"));
    ASSERT_TRUE(Write(ico, TwoSizeIcon()));
    const QString junk = dir.filePath(QStringLiteral("junk.bmp"));
    ASSERT_TRUE(Write(junk, "not a picture"));

    EXPECT_EQ(platform.LoadPicture(bmp.toStdString()), std::optional<TwipSize>(TwipSize{450, 300}));
    EXPECT_EQ(platform.LoadPicture(rle.toStdString()), std::optional<TwipSize>(TwipSize{60, 30}));
    const QImage rleImage = LoadPictureFile(rle);
    // Row 1 is the bottom row of the decoded image, so red there and blue in row 0 show that the
    // rows were turned the right way up.
    EXPECT_EQ(rleImage.pixelColor(0, 1), QColor(255, 0, 0));
    EXPECT_EQ(rleImage.pixelColor(3, 0), QColor(0, 0, 255));
    // 720 is 48 x 15: the larger image is chosen although the smaller comes first in the file.
    EXPECT_EQ(platform.LoadPicture(ico.toStdString()), std::optional<TwipSize>(TwipSize{720, 720}));
    // A metafile is as large as its placeable box says.
    corpus::Metafile chart;
    // The window extent takes height before width, so 900, 1500 matches the box of 1500 x 900. At
    // 1440 units to the inch one unit is one twip, and the size carries over unchanged.
    chart.Rec(corpus::kSetWindowOrg, {0, 0}).Rec(corpus::kSetWindowExt, {900, 1500});
    const QString wmf = dir.filePath(QStringLiteral("chart.wmf"));
    ASSERT_TRUE(Write(wmf, chart.Placeable(0, 0, 1500, 900, 1440)));
    EXPECT_EQ(platform.LoadPicture(wmf.toStdString()), std::optional<TwipSize>(TwipSize{1500, 900}));
    EXPECT_EQ(LoadPictureFile(ico).pixelColor(5, 5), QColor(0, 255, 0));
    EXPECT_EQ(platform.LoadPicture(junk.toStdString()), std::nullopt);
    EXPECT_EQ(platform.LoadPicture(dir.filePath(QStringLiteral("missing.bmp")).toStdString()), std::nullopt);
    EXPECT_EQ(platform.LoadPicture(dir.path().toStdString()), std::nullopt);
    EXPECT_EQ(platform.LoadPicture(""), std::nullopt);
}

TEST_F(QtServicesTest, ReadFileStartGivesTheFirstBytes) {
    const QString text = dir.filePath(QStringLiteral("t.txt"));
    // The length is given because these are raw bytes: two above 0x7F, five for the quoted abc,
    // then CR and LF, nine in all.
    ASSERT_TRUE(Write(text, QByteArray("\x82\xa0\"abc\"\r\n", 9)));
    EXPECT_EQ(platform.ReadFileStart(text.toStdString(), 4),
              std::optional<std::string>(std::string("\x82\xa0\"a", 4)));
    // Asking for more than the file holds gives the whole file, not a failure and not padding.
    EXPECT_EQ(platform.ReadFileStart(text.toStdString(), 2048),
              std::optional<std::string>(std::string("\x82\xa0\"abc\"\r\n", 9)));
    const QString empty = dir.filePath(QStringLiteral("e.txt"));
    ASSERT_TRUE(Write(empty, QByteArray()));
    // An empty file is a successful read of nothing, which callers can tell from the nullopt for a
    // missing file or a folder.
    EXPECT_EQ(platform.ReadFileStart(empty.toStdString(), 10), std::optional<std::string>(""));
    EXPECT_EQ(platform.ReadFileStart(dir.filePath(QStringLiteral("none")).toStdString(), 10), std::nullopt);
    EXPECT_EQ(platform.ReadFileStart(dir.path().toStdString(), 10), std::nullopt);
}

TEST_F(QtServicesTest, ClipboardHoldsLineFeedsOutsideAndCrLfInside) {
    platform.SetClipboardText("一\r\n二");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("一\n二"));
    // A lone line feed gains a carriage return, while an existing CR LF pair stays one pair and is
    // not doubled.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\r\nc"));
    EXPECT_EQ(platform.ClipboardText(), "a\r\nb\r\nc");
    // Text from other programs keeps every character, also those that have no CP932 form.
    QGuiApplication::clipboard()->setText(QStringLiteral("€한😀\"\n"));
    EXPECT_EQ(platform.ClipboardText(), "€한😀\"\r\n");
    // A carriage return alone also counts as a line break on the way out.
    platform.SetClipboardText("x\ry");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x\ny"));
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(platform.ClipboardText(), "");
}

TEST_F(QtServicesTest, ClockIsTheLocalTime) {
    const QDateTime before = QDateTime::currentDateTime();
    const DateTime now = platform.Now();
    const QDateTime after = QDateTime::currentDateTime();
    // The time read has whole seconds only. Read at 12:00:01.4 it becomes 12:00:01.0, which still
    // must not lie after the later reading.
    const QDateTime got(
        QDate(int(now.date.year()), int(unsigned(now.date.month())), int(unsigned(now.date.day()))),
        QTime(now.hour, now.minute, now.second));
    EXPECT_GE(got.secsTo(after), 0);
    // Starting one second early leaves room for the dropped fraction: with before at 12:00:00.9
    // and a reading of 12:00:01, the distance from 11:59:59.9 is 1.1 seconds, counted as 1.
    EXPECT_LE(before.addSecs(-1).secsTo(got), 2);
}

TEST_F(QtServicesTest, TimerRunsEvery2500Milliseconds) {
    EXPECT_EQ(platform.Timer().interval(), 2500);
    EXPECT_FALSE(platform.Timer().isActive());
    platform.SetTimerEnabled(true);
    EXPECT_TRUE(platform.Timer().isActive());
    platform.SetTimerEnabled(false);
    EXPECT_FALSE(platform.Timer().isActive());
}

// Qt's own quit does nothing while no event loop is running, so the platform has to keep the
// request itself.
TEST_F(QtServicesTest, QuitIsRememberedBeforeTheEventLoopRuns) {
    EXPECT_FALSE(platform.QuitRequested());
    platform.Quit();
    EXPECT_TRUE(platform.QuitRequested());
}

TEST_F(QtServicesTest, BackgroundWorkRunsOffTheEventThreadAndEndsThroughTheGate) {
    const std::thread::id eventThread = std::this_thread::get_id();
    // Holds the worker in its loop until the test lets go. It must be atomic, because one thread
    // writes it while the other reads it.
    std::atomic<bool> release{false};
    std::thread::id workThread;
    std::vector<std::string> seen;
    // Both lambdas hold references to locals of this test, so each piece of work has to end before
    // the test returns. Only the end function touches seen, which therefore needs no lock.
    ASSERT_TRUE(platform.RunInBackground(
        [&] {
            workThread = std::this_thread::get_id();
            while (!release) std::this_thread::yield();
        },
        [&] {
            seen.push_back(std::this_thread::get_id() == eventThread ? "done on the event thread"
                                                                     : "elsewhere");
        }));
    // One piece at a time.
    EXPECT_FALSE(platform.RunInBackground([] {}, [] {}));
    {
        // While a dialog is open the end waits; it comes once the dialog has closed.
        EventGate::ModalScope modal(platform.Gate());
        // The worker can now leave its loop, but its end function must hold back for as long as
        // modal lives.
        release = true;
        Spin(200);
        EXPECT_TRUE(seen.empty());
    }
    ASSERT_TRUE(WaitFor([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"done on the event thread"}));
    // Reading workThread is sound only now: the end function has run, so the worker is past its
    // write.
    EXPECT_NE(workThread, eventThread);

    // At the end of the program the work is waited for and its end runs at once.
    ASSERT_TRUE(platform.RunInBackground([] {}, [&] { seen.push_back("finished"); }));
    platform.FinishBackgroundWork();
    EXPECT_EQ(seen.back(), "finished");
    Spin(100);
    // The count stays at 2, so the end function that already ran at once is not run a second time
    // from the event loop.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(QtStartupTest, SettingsPathFromTheEnvironmentTheProgramFolderOrTheConfigFolder) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    // The path from the environment wins even though the program folder is usable, and it is
    // returned as given: nothing in this test creates that file.
    EXPECT_EQ(ResolveSettingsPath(dir.path(), QStringLiteral("/tests/KAMIBA.INI"), config),
              QStringLiteral("/tests/KAMIBA.INI"));
    EXPECT_EQ(ResolveSettingsPath(dir.path(), QString(), config), dir.filePath(QStringLiteral("KAMIBA.INI")));
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder"));
    EXPECT_EQ(ResolveSettingsPath(missingFolder, QString(), config),
              config + QStringLiteral("/kamiba/KAMIBA.INI"));
    // The test never made this folder, so resolving the path did. Whoever writes the settings next
    // can count on its being there.
    EXPECT_TRUE(QFileInfo(config + QStringLiteral("/kamiba")).isDir());
    // Root passes the permission checks, so a read-only folder would still look writable and the
    // expectation would not hold.
    if (geteuid() != 0) {
        const QString readOnly = dir.filePath(QStringLiteral("ro"));
        QDir().mkdir(readOnly);
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(ResolveSettingsPath(readOnly, QString(), config),
                  config + QStringLiteral("/kamiba/KAMIBA.INI"));
    }
}

TEST(QtStartupTest, CommandLineHelpAndVersion) {
    EXPECT_EQ(JoinCommandLine({QStringLiteral("/drop"), QStringLiteral("/RIGHT")}), "/drop /RIGHT");
    EXPECT_EQ(JoinCommandLine({}), "");
    // The switches are listed as they are written, each with its slash.
    for (const char* sw : {"\n  /drop ", "\n  /right ", "\n  /left ", "\n  /exit "}) {
        EXPECT_NE(HelpText().find(sw), std::string::npos) << sw << HelpText();
    }
    EXPECT_NE(VersionText().find("1.10"), std::string::npos);
}

TEST(QtConvertTest, ALeadingByteOrderMarkIsACharacterOfTheText) {
    struct Row {
        const char* name;
        std::string text;
        // Counted in QString units, not bytes: the mark takes three bytes in UTF-8 but is one
        // unit, so the mark and x together are 2.
        qsizetype length;
    };
    const Row rows[] = {
        {"leading", "\xEF\xBB\xBFx", 2},
        {"alone", "\xEF\xBB\xBF", 1},
        {"inside", "a\xEF\xBB\xBF", 2},
        {"none", "abc", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ToQString(r.text).size(), r.length);
        // A plain QString::fromUtf8 drops a mark at the start. Going there and back must give the
        // same bytes, or the text would shrink each time it is converted.
        EXPECT_EQ(ToStdString(ToQString(r.text)), r.text);
        EXPECT_EQ(CoreTextToDisplay(r.text).toStdString(), r.text);
    }
}

TEST(QtStartupTest, TheInputMethodPluginFollowsTheDesktopsInputMethod) {
    const QStringList all = {QStringLiteral("libcomposeplatforminputcontextplugin.so"),
                             QStringLiteral("libfcitx5platforminputcontextplugin.so"),
                             QStringLiteral("libibusplatforminputcontextplugin.so")};
    // With only the compose plugin installed, naming an input method must give no plugin at all,
    // since Qt could not load it.
    const QStringList composeOnly = {QStringLiteral("libcomposeplatforminputcontextplugin.so")};
    struct Row {
        const char* name;
        const char* qtImModule;
        const char* xModifiers;
        const char* gtkImModule;
        QStringList plugins;
        const char* expected;
    };
    // Each row follows one order: a QT_IM_MODULE already set gives an empty result, then the @im=
    // part of XMODIFIERS is tried, then the GTK module. "@im=kinput2" matches no plugin, so the
    // row goes on to GTK's "ibus", while "@im=IBus" matches despite its capitals.
    const Row rows[] = {
        {"Fcitx", "", "@im=fcitx", "", all, "fcitx"},
        {"Fcitx5", "", "@im=fcitx5", "", all, "fcitx"},
        {"Ibus", "", "@im=ibus", "", all, "ibus"},
        {"UpperCase", "", "@im=IBus", "", all, "ibus"},
        {"AmongOtherModifiers", "", "@foo=bar @im=fcitx @x=y", "", all, "fcitx"},
        {"TrailingSpace", "", "@im=ibus ", "", all, "ibus"},
        {"GtkModuleAlone", "", "", "fcitx", all, "fcitx"},
        {"XModifiersBeforeGtkModule", "", "@im=ibus", "fcitx", all, "ibus"},
        {"UnknownXModifiersThenGtk", "", "@im=kinput2", "ibus", all, "ibus"},
        {"UsersChoiceStands", "xim", "@im=fcitx", "fcitx", all, ""},
        {"PluginNotInstalled", "", "@im=fcitx", "fcitx", composeOnly, ""},
        {"NothingNamed", "", "", "", all, ""},
        {"NoneAfterTheEquals", "", "@im=", "", all, ""},
        {"XimIsNoPlugin", "", "@im=none", "xim", all, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(InputMethodPlugin(QString::fromLatin1(r.qtImModule), QString::fromLatin1(r.xModifiers),
                                    QString::fromLatin1(r.gtkImModule), r.plugins),
                  QString::fromLatin1(r.expected))
            << r.name;
    }
}

TEST(QtStartupTest, WaylandWithAnXDisplayUsesTheX11Platform) {
    // A null pointer means that the variable is not set, both on the way in and in the expected
    // result.
    struct Row {
        const char* platform;
        const char* wayland;
        const char* display;
        const char* expected;
    };
    const Row rows[] = {
        {nullptr, "wayland-0", ":0", "xcb"},
        {nullptr, "wayland-0", nullptr, nullptr},   // no XWayland: leave it to Qt
        {nullptr, nullptr, ":0", nullptr},          // a plain X session chooses by itself
        {"wayland", "wayland-0", ":0", "wayland"},  // the user's choice stands
    };
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, which lets the restore at the end tell the two apart.
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
                                qgetenv("XDG_SESSION_TYPE")};
    const auto set = [](const char* name, const char* value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    char arg0[] = "kamiba";
    char* argv[] = {arg0, nullptr};
    for (const Row& row : rows) {
        set("QT_QPA_PLATFORM", row.platform);
        set("WAYLAND_DISPLAY", row.wayland);
        set("DISPLAY", row.display);
        // Cleared for each row, so the session the tests run in cannot sway the choice.
        qunsetenv("XDG_SESSION_TYPE");
        ChooseDisplayPlatform(1, argv);
        // Built from a null pointer, the expected array is null and equals what qgetenv gives for
        // an unset variable.
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(row.expected)) << (row.wayland ? row.wayland : "-");
    }
    // Must keep the order of the saved array, because the loop pairs the two by index.
    const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE"};
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

TEST(QtStartupTest, ManyMemosKeepTheirWindowsPicturesOutOfSharedMemory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Leaving the lambda destroys the file object, which flushes and closes it, so the
        // contents are in place before the caller uses the path.
        return QFile::encodeName(path).toStdString();
    };
    // One complete memo line of 67 bytes with a single line break at its end, so repeating it n
    // times gives exactly n lines.
    const QByteArray record = "\"0000000000\",0,0,2250,1125,2160,1035,\"x\",\"IPAGothic\",9,0,0,0,0,\"\"\r\n";
    const std::string fifo = dir.filePath(QStringLiteral("fifo")).toStdString();
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zeroLink = dir.filePath(QStringLiteral("zero")).toStdString();
    ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
    // A sparse file of 20 GB whose only line break lies past the first 64 MB.
    const std::string sparse = write("sparse", {});
    {
        QFile file(QString::fromStdString(sparse));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 1 << 27 is 128 MB. The skipped part is a hole, so the file takes hardly any disk space
        // despite its length.
        ASSERT_TRUE(file.seek(qint64{1} << 27));
        file.write("\n");
        ASSERT_TRUE(file.resize(qint64{20} << 30));
    }
    struct Row {
        const char* name;
        std::string path;
        std::size_t lines;
        bool expected;
    };
    // Only lines ended by a break count: three records without their last two bytes hold two such
    // lines and fall short of 3. The 2000 records make 134,000 bytes.
    const Row rows[] = {
        {"Missing", dir.filePath(QStringLiteral("none")).toStdString(), 1, false},
        {"Empty", write("empty", {}), 1, false},
        {"OneShort", write("two", record.repeated(2)), 3, false},
        {"LastWithoutItsBreak", write("chopped", record.repeated(3).chopped(2)), 3, false},
        {"Exactly", write("three", record.repeated(3)), 3, true},
        // Far more than one read of the file holds.
        {"AcrossReads", write("many", record.repeated(2000)), 2000, true},
        // What a synced folder may bring in place of the file: nothing that blocks or never ends is
        // read, and a file is read no further than the settings reader reads it.
        {"Fifo", fifo, 1, false},
        {"LinkToEndlessDevice", zeroLink, 1, false},
        {"LinesOnlyPastTheReadersBound", sparse, 1, false},
    };
    for (const Row& r : rows) EXPECT_EQ(HoldsAtLeastLines(r.path, r.lines), r.expected) << r.name;

    const QByteArray saved = qgetenv("QT_XCB_NO_MITSHM");
    const std::string few = write("few", record.repeated(10));
    // Exactly the limit, not one more: reaching it is already enough to turn shared memory off.
    const std::string many = write("limit", record.repeated(static_cast<qsizetype>(kSharedMemoryMemoLimit)));
    qunsetenv("QT_XCB_NO_MITSHM");
    ChooseBackingStores(few);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
    ChooseBackingStores(many);
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), QByteArray("1"));
    // The user's choice stands.
    qputenv("QT_XCB_NO_MITSHM", "");
    // A variable set to nothing is still set, so the call must leave it empty and not write "1"
    // over it.
    ChooseBackingStores(many);
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), QByteArray(""));
    if (saved.isNull())
        qunsetenv("QT_XCB_NO_MITSHM");
    else
        qputenv("QT_XCB_NO_MITSHM", saved);
}

}  // namespace
}  // namespace kamiba
