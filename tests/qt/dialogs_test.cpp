/*
 * Drives the platform's modal calls (message, prompt, font, colour, file and pop-up menu) and
 * checks what they show and return. Such a call blocks until its window closes, so a test first
 * arms WhenModal with a lambda that inspects the open window and ends it, then makes the call and
 * compares the result. Values seen inside the lambda travel out through locals captured by
 * reference, which outlive it because the call returns in the same scope. The parameterised suites
 * at the end run shared rows of calls to check that program events are held back while a window is
 * open and which window owns it. Two tests need no window: one builds font naming tables in
 * memory, the other converts filter strings.
 */
#include "qt/windows/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>

#include "appearance/picture_commands.h"
#include "qt/desktop/font_names.h"
#include "qt/windows/editor_widget.h"
#include "qt/wiring/qt_platform.h"
#include "qt_test_helpers.h"
#include "recording_sink.h"

namespace kamiba {
namespace {

// Adds nothing to its base: it names the suite, and the parameterised fixtures further down build
// on it.
class QtDialogTest : public QtPlatformTest {};

// The lambda copies the box's properties out and ends it with Return, which works because the
// single button is the default one. The CR LF inside the message must arrive as one LF, so the
// expected text differs from the argument there and nowhere else.
TEST_F(QtDialogTest, MessageBoxShowsTextAndTitleWithTheInformationIconAndOk) {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    WhenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform.MessageBox("かみば　Ver 1.10 For Windows\r\n既に動作中です。", "かみば　Ver 1.10 For Windows");
    EXPECT_EQ(text, QStringLiteral("かみば　Ver 1.10 For Windows\n既に動作中です。"));
    EXPECT_EQ(title, QStringLiteral("かみば　Ver 1.10 For Windows"));
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(buttons, 1);
}

// Both sides of the comparison are measured on the open dialog, so the test follows whatever font
// the machine uses instead of a fixed pixel count.
TEST_F(QtDialogTest, EveryMessageIsWideEnoughForItsTitleInTheFrame) {
    // The frame draws the title bold and often larger, beside an icon and three buttons.
    const std::string title = "かみば　Ver 1.10 For Windows";
    struct Row {
        const char* name;
        // A function and not a message text, because the rows call different platform methods with
        // different arguments.
        std::function<void(QtPlatform&)> open;
    };
    // With "x" as the whole content, the text alone would give a very narrow dialog, so the width
    // has to come from the title.
    const std::vector<Row> rows = {
        {"a one-character message", [&](QtPlatform& p) { p.MessageBox("x", title); }},
        {"a short message", [&](QtPlatform& p) { p.MessageBox("データの書き込みに失敗しました。", title); }},
        {"an input prompt", [&](QtPlatform& p) { p.InputPrompt("x", title, ""); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int width = 0;
        int needed = 0;
        WhenModal([&](QWidget* w) {
            // Gives the dialog time to be shown and laid out before its width is read.
            Spin(50);
            QFont bold = w->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            // The four line heights stand for the icon and buttons beside the title and grow with
            // the font. A bold title 250 pixels wide with a line height of 20 needs 250 + 4 * 20 =
            // 330 pixels.
            needed = metrics.horizontalAdvance(w->windowTitle()) + 4 * metrics.height();
            width = w->width();
            // Message boxes and input dialogs both derive from QDialog, so one cast serves every
            // row.
            static_cast<QDialog*>(w)->reject();
        });
        row.open(platform);
        EXPECT_GE(width, needed);
    }
}

// Three prompts in turn, each with its own WhenModal: an edited text that is accepted, Escape, and
// an empty title. Cancel must give nullopt and not the starting text, so a caller can tell it from
// an accepted value.
TEST_F(QtDialogTest, InputPromptOkGivesTheTextCancelGivesNothing) {
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("年月指定"));
        EXPECT_EQ(dialog->labelText(), QStringLiteral("年と月を\n入力"));
        EXPECT_EQ(dialog->textValue(), QStringLiteral("2024/05"));
        dialog->setTextValue(QStringLiteral("2025/01"));
        dialog->accept();
    });
    // The result has to be the text set inside the lambda; getting "2024/05" back would mean that
    // the starting value was returned instead of the edit.
    EXPECT_EQ(platform.InputPrompt("年と月を\r\n入力", "年月指定", "2024/05"),
              std::optional<std::string>("2025/01"));

    WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(platform.InputPrompt("m", "t", "x"), std::nullopt);

    // A prompt without a title reads as the program's, not as the executable's name.
    QString untitled;
    WhenModal([&](QWidget* w) {
        untitled = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
    });
    platform.InputPrompt("年月（YYYY/MM）を指定してください。", "", "2024/05");
    EXPECT_EQ(untitled, QStringLiteral("かみば"));
}

// Changes every effect but the face and the size, so the result shows both that edits come through
// and that untouched parts keep their starting values.
TEST_F(QtDialogTest, FontDialogReturnsFontEffectsAndColour) {
    const MemoFont start{"ＭＳ ゴシック", 10.5, false, false, false, false};
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<FontEffectsDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // A face entry carries two names: its data is the English family name that the code works
        // with, its text the Japanese name the user sees. The stored Windows name is substituted
        // here, so the dialog starts on IPAGothic.
        EXPECT_EQ(dialog->FacePart()->currentData().toString(), QStringLiteral("IPAGothic"));
        EXPECT_EQ(dialog->FacePart()->currentText(), QStringLiteral("IPAゴシック"));
        EXPECT_EQ(dialog->SizePart()->currentText(), QStringLiteral("10.5"));
        dialog->StylePart()->setCurrentIndex(2);  // 太字, although the face has no bold style of its own
        dialog->StrikePart()->setChecked(true);
        dialog->UnderlinePart()->setChecked(true);
        QComboBox* colours = dialog->ColourPart();
        const int red = colours->findText(QStringLiteral("赤"));
        // findText gives -1 when the list has no such entry; going on with that would clear the
        // selection.
        ASSERT_GE(red, 0);
        colours->setCurrentIndex(red);
        // QComboBox emits activated only when a user picks an entry, not from setCurrentIndex, so
        // the test sends the signal itself to act as the user.
        emit colours->activated(red);
        dialog->accept();
    });
    const auto choice = platform.FontDialog(start, MakeRgb(0, 0, 128));
    ASSERT_TRUE(choice);
    // The stored face name survives when the dialog's family is what it stands for.
    EXPECT_EQ(choice->font.name, "ＭＳ ゴシック");
    EXPECT_DOUBLE_EQ(choice->font.size, 10.5);
    EXPECT_TRUE(choice->font.bold);
    EXPECT_FALSE(choice->font.italic);
    EXPECT_TRUE(choice->font.strike);
    EXPECT_TRUE(choice->font.under);
    EXPECT_EQ(choice->colour, MakeRgb(255, 0, 0));

    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(platform.FontDialog(start, 0), std::nullopt);
}

// A colour that is not in the list must survive an untouched dialog: (1, 2, 3) goes in and comes
// back, not the nearest or the first list entry.
TEST_F(QtDialogTest, FontDialogStartsFromAColourOutsideTheList) {
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    const auto choice = platform.FontDialog(MemoFont{"IPAGothic", 9, false, true}, MakeRgb(1, 2, 3));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->colour, MakeRgb(1, 2, 3));
    EXPECT_EQ(choice->font, (MemoFont{"IPAGothic", 9, false, true, false, false}));

    WhenModal([](QWidget* w) {
        auto* dialog = static_cast<FontEffectsDialog*>(w);
        // Picking a different face ends the protection of the stored name: the memo came in as ＭＳ
        // ゴシック, and the result is the data of the chosen entry, IPAMincho. The lookup is by data,
        // since the text shown is the Japanese name.
        dialog->FacePart()->setCurrentIndex(dialog->FacePart()->findData(QStringLiteral("IPAMincho")));
        dialog->SizePart()->setCurrentText(QStringLiteral("14"));
        dialog->accept();
    });
    const auto other = platform.FontDialog(MemoFont{"ＭＳ ゴシック", 9}, 0);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->font.name, "IPAMincho");
    EXPECT_DOUBLE_EQ(other->font.size, 14);
}

// Sizes above zero up to and including 2048 are taken as typed; 0 and 2049 are refused and the
// memo's own size is kept. The memo starts at 10.5 and not at 9, so this fallback can be told from
// the designed size used in the last case.
TEST_F(QtDialogTest, FontDialogKeepsTheSizeBoundOfTheFile) {
    struct Row {
        const char* name;
        const char* typed;
        double size;  // what the dialog returns; 10.5 is the size the memo had
    };
    for (const Row& r : {Row{"zero", "0", 10.5}, Row{"the largest", "2048", 2048},
                         Row{"one above the largest", "2049", 10.5}, Row{"between", "1700", 1700}}) {
        SCOPED_TRACE(r.name);
        WhenModal([&](QWidget* w) {
            auto* dialog = static_cast<FontEffectsDialog*>(w);
            dialog->SizePart()->setCurrentText(QString::fromLatin1(r.typed));
            dialog->accept();
        });
        const auto choice = platform.FontDialog(MemoFont{"IPAGothic", 10.5}, 0);
        ASSERT_TRUE(choice);
        EXPECT_DOUBLE_EQ(choice->font.size, r.size);
    }
    // A memo whose size is outside the bound opens the dialog at the designed size.
    WhenModal([](QWidget* w) {
        // The memo holds 4096, which is above 2048, so the dialog can't fall back on the memo's
        // size and shows 9.
        EXPECT_EQ(static_cast<FontEffectsDialog*>(w)->SizePart()->currentText(), QStringLiteral("9"));
        static_cast<QDialog*>(w)->reject();
    });
    platform.FontDialog(MemoFont{"IPAGothic", 4096}, 0);
}

TEST_F(QtDialogTest, FontDialogListsEveryFamilyWithItsJapaneseName) {
    // Under a Japanese locale the font database lists IPAゴシック; the dialog holds IPAGothic.
    QStringList expected;
    for (const QString& family : QFontDatabase::families()) {
        // Families private to the system are left out, and the rest are reduced to their canonical
        // names as the dialog does.
        if (!QFontDatabase::isPrivateFamily(family)) expected << CanonicalFamilyName(family);
    }
    // Two database names can reduce to one canonical name, and the dialog is expected to list that
    // family once.
    expected.removeDuplicates();
    QStringList listed, shown;
    QString gothic, dejavu;
    WhenModal([&](QWidget* w) {
        QComboBox* face = static_cast<FontEffectsDialog*>(w)->FacePart();
        for (int i = 0; i < face->count(); ++i) {
            listed << face->itemData(i).toString();
            shown << face->itemText(i);
        }
        // If the family is missing, findData gives -1 and itemText(-1) an empty string, so the
        // lookup itself needs no guard.
        gothic = face->itemText(face->findData(QStringLiteral("IPAGothic")));
        dejavu = face->itemText(face->findData(QStringLiteral("DejaVu Sans")));
        static_cast<QDialog*>(w)->reject();
    });
    platform.FontDialog(MemoFont{"IPAGothic", 9}, 0);
    EXPECT_EQ(listed.size(), expected.size());
    // Only the two lists of canonical names are sorted, for a comparison that ignores order. The
    // shown names keep the dialog's order, because that order is tested next.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    // In the order of the names shown, under every locale.
    EXPECT_TRUE(std::is_sorted(shown.cbegin(), shown.cend(), [](const QString& a, const QString& b) {
        // The comparison has to be strict: names that differ only in case give 0, count as neither
        // before nor after each other, and are accepted in either order.
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    EXPECT_EQ(gothic, QStringLiteral("IPAゴシック"));
    // DejaVu Sans may not be installed, and then the text read for it is empty. When it is present
    // it has no Japanese name, so the same name is shown and stored.
    if (expected.contains(QStringLiteral("DejaVu Sans"))) {
        EXPECT_EQ(dejavu, QStringLiteral("DejaVu Sans"));
    }
}

// A memo font stored under any name of a family opens the dialog on that family; accepted, it comes
// back under the family's English name, the one every locale finds, unless it is an old Windows name
// that is only substituted.
TEST_F(QtDialogTest, FontDialogStartsOnTheFamilyOfAStoredNameInAnyLanguage) {
    const struct {
        const char* row;
        const char* stored;
        const char* family;  // the face the dialog starts on
        // Differs from the family in the last row only: ＭＳ 明朝 opens on IPAMincho, yet is returned
        // as it was stored.
        const char* returned;
    } rows[] = {
        {"English", "IPAGothic", "IPAGothic", "IPAGothic"},
        {"Japanese", "IPAゴシック", "IPAGothic", "IPAGothic"},
        {"OtherCase", "ipagothic", "IPAGothic", "IPAGothic"},
        {"JapaneseProportional", "IPA Pゴシック", "IPAPGothic", "IPAPGothic"},
        {"WindowsName", "ＭＳ 明朝", "IPAMincho", "ＭＳ 明朝"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QString started;
        WhenModal([&started](QWidget* w) {
            // The face has to be read before accept, since the returned name alone doesn't tell
            // where the dialog started: for the Windows name the two differ.
            started = static_cast<FontEffectsDialog*>(w)->FacePart()->currentData().toString();
            static_cast<QDialog*>(w)->accept();
        });
        const auto choice = platform.FontDialog(MemoFont{r.stored, 9}, 0);
        ASSERT_TRUE(choice);
        EXPECT_EQ(started, QString::fromUtf8(r.family));
        EXPECT_EQ(choice->font.name, r.returned);
    }
}

// Uses no fixture, because JapaneseFamilyName takes raw bytes and needs neither a platform nor an
// installed font.
TEST(FontNames, JapaneseFamilyNameFromANamingTable) {
    // Header (format, count, string offset), then records of platform, encoding, language, name id,
    // length, offset, then the UTF-16BE strings.
    const auto table = [](std::initializer_list<std::array<int, 6>> records, const QString& strings) {
        QByteArray t;
        // Writes the low 16 bits with the high byte first, as font tables are stored: 0x0411
        // becomes the bytes 04 and 11.
        const auto put = [&t](int v) {
            t.append(static_cast<char>((v >> 8) & 0xFF));
            t.append(static_cast<char>(v & 0xFF));
        };
        put(0);
        put(static_cast<int>(records.size()));
        // The strings start after the 6-byte header and 12 bytes for each record, which is six
        // 16-bit values. One record puts them at 18, two at 30. The offsets inside the records
        // count from there, not from the start of the table.
        put(6 + 12 * static_cast<int>(records.size()));
        for (const auto& r : records) {
            for (int v : r) put(v);
        }
        for (QChar c : strings) put(c.unicode());
        return t;
    };
    // Offsets are in bytes and each character takes two, so the whole string area is 16 bytes
    // long.
    const QString strings = QStringLiteral("ABゴシック明朝");  // A B at 0 and 2, ゴシック at 4, 明朝 at 12
    // The English record comes first and must be passed over. The second one points at 8 bytes
    // from offset 4, which are the four characters ゴシック.
    EXPECT_EQ(JapaneseFamilyName(table({{3, 1, 0x0409, 1, 4, 0}, {3, 1, 0x0411, 1, 8, 4}}, strings)),
              QStringLiteral("ゴシック"));
    // The family name wins over the typographic family name, which stands in when it is alone.
    EXPECT_EQ(JapaneseFamilyName(table({{3, 1, 0x0411, 16, 4, 12}, {3, 1, 0x0411, 1, 8, 4}}, strings)),
              QStringLiteral("ゴシック"));
    // Name id 16 is used when no id 1 record exists: 4 bytes from offset 12 give 明朝.
    EXPECT_EQ(JapaneseFamilyName(table({{3, 1, 0x0411, 16, 4, 12}}, strings)), QStringLiteral("明朝"));
    // No Japanese record, a Mac record, a string past the end, a table cut short: no name.
    EXPECT_EQ(JapaneseFamilyName(table({{3, 1, 0x0409, 1, 4, 0}}, strings)), QString());
    EXPECT_EQ(JapaneseFamilyName(table({{1, 1, 11, 1, 4, 0}}, strings)), QString());
    // Offset 4 plus length 40 ends at 44, far beyond the 16 bytes of strings, so the record has to
    // be rejected before anything is read.
    EXPECT_EQ(JapaneseFamilyName(table({{3, 1, 0x0411, 1, 40, 4}}, strings)), QString());
    // The whole table is 6 + 12 + 16 = 34 bytes. The cuts leave nothing, half a header, a header
    // whose record is absent, and a record that lacks its last byte.
    const QByteArray whole = table({{3, 1, 0x0411, 1, 8, 4}}, strings);
    for (qsizetype cut : {0, 3, 6, 17}) EXPECT_EQ(JapaneseFamilyName(whole.left(cut)), QString()) << cut;
}

TEST_F(QtDialogTest, FontDialogKeepsSynthesisedStylesOfARegularOnlyFamily) {
    // Bold and italic are synthesised only while the family has no such faces of its own. With any
    // other set of styles installed the test would check something else, so it is skipped.
    if (QFontDatabase::styles(QStringLiteral("IPAMincho")) != QStringList{QStringLiteral("Regular")})
        GTEST_SKIP() << "IPAMincho with only a Regular face is not installed";
    // Return on an unchanged dialog gives back what it was started with, 10.5 points included.
    const MemoFont start{"IPAMincho", 10.5, true, true, true, true};
    bool sampleBoldItalic = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<FontEffectsDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Entry 3 is bold and italic together, the combination the memo came in with.
        EXPECT_EQ(dialog->StylePart()->currentIndex(), 3);
        const QFont sample = dialog->findChild<QLabel*>(QStringLiteral("FontSample"))->font();
        // Comparing with == is sound here, because 10.5 has an exact binary form.
        sampleBoldItalic = sample.bold() && sample.italic() && sample.pointSizeF() == 10.5;
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    const auto same = platform.FontDialog(start, MakeRgb(0, 128, 0));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->font, start);
    EXPECT_EQ(same->colour, MakeRgb(0, 128, 0));
    EXPECT_TRUE(sampleBoldItalic);

    // The style index works like two bits: 2 and above is bold, odd is italic. So 0 is plain, 1
    // italic, 2 bold and 3 both; reordering the entries would break these expectations.
    for (int style : {0, 1, 2, 3}) {
        SCOPED_TRACE(style);
        WhenModal([style](QWidget* w) {
            auto* dialog = static_cast<FontEffectsDialog*>(w);
            dialog->StylePart()->setCurrentIndex(style);
            dialog->accept();
        });
        const auto choice = platform.FontDialog(MemoFont{"IPAMincho", 9}, 0);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->font.bold, style >= 2);
        EXPECT_EQ(choice->font.italic, style % 2 == 1);
        EXPECT_EQ(choice->font.name, "IPAMincho");
    }
}

// The new colour has three different channels, so a swap of red and blue on the way back would
// show: (12, 34, 56) must not return as (56, 34, 12).
TEST_F(QtDialogTest, ColourDialogOkAndCancel) {
    WhenModal([](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(128, 255, 128));
        dialog->setCurrentColor(QColor(12, 34, 56));
        dialog->accept();
    });
    EXPECT_EQ(platform.ColorDialog(MakeRgb(128, 255, 128)), std::optional<Rgb>(MakeRgb(12, 34, 56)));
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(platform.ColorDialog(0), std::nullopt);
}

// The old form is a row of description and pattern pairs split by bars. Each pair becomes one Qt
// filter: the description unchanged, then the patterns in brackets with spaces in place of
// semicolons. Semicolons within the description stay, as the first entry shows. The closing bar is
// optional, and a description without a pattern yields no entry.
TEST_F(QtDialogTest, FileFilterFromTheOldForm) {
    const std::string old =
        "すべてのグラフィック(*.bmp;*.rle;*.ico;*.wmf)|*.bmp;*.rle;*.ico;*.wmf|Windows ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|"
        "Windows ｱｲｺﾝﾟ(*.ico)|*.ico|";
    const QStringList expected = {
        QStringLiteral("すべてのグラフィック(*.bmp;*.rle;*.ico;*.wmf) (*.bmp *.rle *.ico *.wmf)"),
        QStringLiteral("Windows ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp) (*.bmp)"),
        QStringLiteral("Windows ｱｲｺﾝﾟ(*.ico) (*.ico)"),
    };
    EXPECT_EQ(ConvertFileFilter(old), expected);
    EXPECT_EQ(ConvertFileFilter("Text|*.txt"),
              QStringList{QStringLiteral("Text (*.txt)")});  // no closing bar
    EXPECT_EQ(ConvertFileFilter(""), QStringList{});
    EXPECT_EQ(ConvertFileFilter("Only a description|"), QStringList{});
}

TEST_F(QtDialogTest, FileOpenDialogGivesTheChosenFile) {
    // The Japanese file name also takes the path through the conversion between QString and UTF-8
    // in both directions.
    const QString file = dir.filePath(QStringLiteral("絵.bmp"));
    QImage(2, 2, QImage::Format_RGB32).save(file, "BMP");
    QStringList filters;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        // The patterns are shown once, in the descriptions; every column of the list reads whole.
        EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const QHeaderView* header = list->header();
        const QFontMetrics metrics(header->font());
        // Two-digit day, month and hour make this a long date in the short format, so a column
        // that holds it has room for ordinary ones.
        const QString date = QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)),
                                                        QLocale::ShortFormat);
        EXPECT_GT(header->sectionSize(3), metrics.horizontalAdvance(date));
        EXPECT_GT(header->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("1023.9 KiB")));
        EXPECT_GT(header->sectionSize(0), header->sectionSize(3)) << "the names keep the most room";
        // Typed into the name field: selectFile leaves a focused name field alone and picks the file
        // only once the folder is listed in the background, so the accept could find nothing chosen.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        // QFileDialog makes accept protected, so it is called through QDialog, where it is public;
        // being virtual, it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(platform.FileOpenDialog("絵を選ぶ", "Windows ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|", ""),
              std::optional<std::string>(file.toStdString()));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Windows ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp) (*.bmp)")});
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(platform.FileOpenDialog("t", "All|*.*|", ""), std::nullopt);

    // It opens on the starting file: its folder, its name in the name field.
    QString folder, name;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        folder = dialog->directory().absolutePath();
        // Without such a field the name stays empty, and the comparison after the call fails.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name = edit->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_EQ(platform.FileOpenDialog("t", "All|*.*|", file.toStdString()), std::nullopt);
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(name, QStringLiteral("絵.bmp"));
}

// The entry's description names four patterns, but the list must hold all eight pictures, PNG,
// JPEG and GIF among them. The text file is there to show that the filter is really applied.
TEST_F(QtDialogTest, ThePictureDialogsFirstEntryShowsEveryPictureTheProgramReads) {
    const QDir folder(dir.path());
    const QStringList pictures = {QStringLiteral("a.bmp"),  QStringLiteral("b.rle"), QStringLiteral("c.ico"),
                                  QStringLiteral("d.wmf"),  QStringLiteral("e.png"), QStringLiteral("f.jpg"),
                                  QStringLiteral("g.jpeg"), QStringLiteral("h.gif")};
    for (const QString& name : pictures + QStringList{QStringLiteral("i.txt")}) {
        // Empty files are enough, since the filter looks at names and not at contents.
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString shownEntry;
    QStringList listed;
    QStringList againListed;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Qt's own dialog, whatever the desktop offers: its filters are the ones given.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        shownEntry = types->itemText(0);
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // The folder is read in the background: the list fills in a moment.
        const auto rows = [&] {
            QStringList names;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                names << view->model()->index(r, 0, root).data().toString();
            // Sorting makes the result independent of the view's order; the expected names are
            // already in sorted order.
            names.sort();
            return names;
        };
        WaitFor([&] { return rows().size() >= pictures.size(); });
        // The wait ends as soon as eight rows are there. This extra time lets a ninth one, the
        // text file, turn up if the filter lets it through.
        Spin(100);
        listed = rows();
        // Chosen again after another entry, as a user goes back to it.
        for (int entry : {1, 0}) {
            types->setCurrentIndex(entry);
            // Setting the index from code doesn't send the signals of a user's choice, so both are
            // emitted by hand for the dialog to apply the filter again.
            emit types->activated(entry);
            emit types->textActivated(types->itemText(entry));
            Spin(200);
        }
        againListed = rows();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_EQ(platform.FileOpenDialog("", std::string(kPictureFileFilter),
                                      folder.filePath(QStringLiteral("a.bmp")).toStdString()),
              std::nullopt);
    EXPECT_EQ(shownEntry, QStringLiteral("すべてのグラフィック(*.bmp;*.rle;*.ico;*.wmf)"));
    EXPECT_EQ(listed, pictures);
    EXPECT_EQ(againListed, pictures);
}

// Every modal thing the platform opens: while it is open, neither a tick that falls due nor a menu
// click reaches the program; ticks come again once it is closed.
struct ModalRow {
    // Doubles as the last part of the test's name through RowName, so it has to be unique within a
    // suite and made of letters, digits or underscores.
    const char* name;
    std::function<void(QtPlatform&)> open;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModalRow; without it a failure would print the row as raw bytes.
void PrintTo(const ModalRow& row, std::ostream* os) {
    *os << row.name;
}

class QtModalGateTest : public QtDialogTest, public ::testing::WithParamInterface<ModalRow> {};

TEST_P(QtModalGateTest, NoTickOrMenuClickRunsWhileItIsOpen) {
    platform.Timer().setInterval(20);
    platform.SetTimerEnabled(true);
    // A tick before the window opens proves that the timer runs, so silence later is due to the
    // open window and not to a timer that never started.
    ASSERT_TRUE(WaitFor([&] { return sink.ticks > 0; }));
    // The two starting values differ on purpose: if the lambda never runs, the comparison after
    // the call fails instead of passing on equal defaults.
    int ticksBefore = -1;
    int ticksAtClose = -2;
    WhenModal([&](QWidget* w) {
        ticksBefore = sink.ticks;
        // At an interval of 20 about ten ticks fall due in this time, and none of them may be
        // counted.
        Spin(200);
        platform.EditorWidgetRef().Menus().Action(MenuItem::M_FILE_YAME)->trigger();
        ticksAtClose = sink.ticks;
        // The pop-up menu is no QDialog and has no reject, so it is closed as a plain widget.
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
        } else {
            w->close();
        }
    });
    GetParam().open(platform);
    EXPECT_EQ(ticksAtClose, ticksBefore);
    EXPECT_TRUE(sink.With("Menu").empty());
    EXPECT_TRUE(WaitFor([&] { return sink.ticks > ticksBefore; }));
    platform.SetTimerEnabled(false);
    EXPECT_FALSE(platform.Timer().isActive());
}

// Every dialog belongs to a window: the editor while it is shown, else the memo whose pop-up menu
// chose the command; it has a title and a close button but no buttons to minimise or maximise it.
class QtDialogOwnerTest : public QtModalGateTest {};

TEST_P(QtDialogOwnerTest, ItIsADialogOfTheEditorOrOfTheMemo) {
    // Opens the row's dialog and reports its owner and flags through the two references. The
    // parent may be a widget inside a window, so window() climbs to the top-level one; a dialog
    // without a parent gives null.
    const auto owner = [&](QWidget*& seen, Qt::WindowFlags& flags) {
        WhenModal([&](QWidget* w) {
            seen = w->parentWidget() ? w->parentWidget()->window() : nullptr;
            flags = w->windowFlags();
            if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
        });
        GetParam().open(platform);
    };
    EditorWidget& editor = platform.EditorWidgetRef();
    editor.Show();
    ASSERT_TRUE(WaitFor([&] { return editor.isVisible(); }));
    QWidget* seen = nullptr;
    Qt::WindowFlags flags;
    owner(seen, flags);
    EXPECT_EQ(seen, &editor);
    // The window type shares the flags value with the button hints, so it is masked out before the
    // comparison.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The second half needs the editor hidden, since a visible editor would be chosen as owner
    // before the memo.
    editor.Hide();

    // Without the editor: the memo whose pop-up menu was opened.
    std::unique_ptr<MemoWindow> memo = platform.CreateMemoWindow(0);
    // At 15 twips to the pixel the memo covers 100 to 300 across and 100 to 200 down, so the point
    // (150, 130) used below lies inside it.
    memo->SetGeometry(TwipRect{1500, 1500, 3000, 1500});
    memo->Show();
    QWidget* memoWidget = QApplication::topLevelAt(QPoint(150, 130));
    ASSERT_NE(memoWidget, nullptr);
    // The menu blocks like a dialog, so its closing is armed first. Opening it at a point on the
    // memo is what makes that memo the owner of the next dialog.
    WhenModal([](QWidget* w) { w->close(); });
    platform.PopupMenu(150, 130);
    // Clears the editor's pointer from the first half, so an old value can't be taken for a new
    // result.
    seen = nullptr;
    owner(seen, flags);
    EXPECT_EQ(seen, memoWidget);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

// QtDialogOwnerTest takes this whole array, while QtModalGateTest picks its rows by index. A row
// added here reaches the gate suite only when its index is added there too.
const ModalRow kDialogRows[] = {
    {"MessageBox", [](QtPlatform& p) { p.MessageBox("x", "y"); }},
    {"InputPrompt", [](QtPlatform& p) { p.InputPrompt("m", "t", "d"); }},
    {"FontDialog", [](QtPlatform& p) { p.FontDialog(p.DefaultFont(), 0); }},
    {"ColorDialog", [](QtPlatform& p) { p.ColorDialog(0); }},
    {"FileOpenDialog", [](QtPlatform& p) { p.FileOpenDialog("t", "All|*.*|", ""); }},
};

std::string RowName(const ::testing::TestParamInfo<ModalRow>& row) {
    return row.param.name;
}

// The pop-up menu joins the five dialogs here, because it must hold back ticks and menu clicks
// just as they do.
INSTANTIATE_TEST_SUITE_P(EveryModalCall, QtModalGateTest,
                         ::testing::Values(kDialogRows[0], kDialogRows[1], kDialogRows[2], kDialogRows[3],
                                           kDialogRows[4],
                                           ModalRow{"PopupMenu", [](QtPlatform& p) { p.PopupMenu(10, 10); }}),
                         RowName);
INSTANTIATE_TEST_SUITE_P(EveryDialog, QtDialogOwnerTest, ::testing::ValuesIn(kDialogRows), RowName);

}  // namespace
}  // namespace kamiba
