/*
 * Checks that InstallJapaneseTranslations gives Qt's own colour, file and button dialogs Japanese
 * captions. The test installs the translator, builds the dialogs and searches the texts of their
 * buttons and labels.
 */
#include "qt/desktop/language.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace kamiba {
namespace {

QStringList Texts(const QWidget& dialog) {
    QStringList texts;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>()) texts << b->text();
    for (const QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
    return texts;
}

TEST(QtLanguageTest, StandardDialogsSpeakJapaneseWhateverTheDesktopSpeaks) {
    // The run's own locale (C under ctest) must not matter.
    const QLocale before;
    QTranslator* translator = InstallJapaneseTranslations();
    // Nothing below means anything without a translator, so the test stops here and names the
    // package that is needed.
    ASSERT_NE(translator, nullptr) << "Qt's Japanese translations are not installed (qt6-translations-l10n)";
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);

    QColorDialog colour;
    // Qt's own dialog is built from child widgets that Texts can find; a native one would give it
    // nothing to read.
    colour.setOption(QColorDialog::DontUseNativeDialog);
    const QStringList colourTexts = Texts(colour);
    EXPECT_TRUE(colourTexts.contains(QStringLiteral("キャンセル"))) << colourTexts.join(u'|').toStdString();
    EXPECT_FALSE(colourTexts.contains(QStringLiteral("Cancel"))) << colourTexts.join(u'|').toStdString();
    EXPECT_FALSE(colourTexts.filter(QStringLiteral("色")).isEmpty()) << colourTexts.join(u'|').toStdString();

    QFileDialog file;
    file.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList fileTexts = Texts(file);
    EXPECT_FALSE(fileTexts.filter(QStringLiteral("ファイル")).isEmpty())
        << fileTexts.join(u'|').toStdString();

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));

    // The translator and the default locale belong to the whole process, so both are put back for
    // the tests that follow.
    QCoreApplication::removeTranslator(translator);
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace kamiba
