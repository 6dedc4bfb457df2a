#include "qt/desktop/font_names.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QProcess>
#include <QStringList>

namespace kamiba {
namespace {

// Under a Japanese locale the font database lists IPAGothic as IPAゴシック; every name of a family
// gives its English one, whatever the locale the tests run in.
TEST(QtFontNames, EveryNameOfAFamilyGivesItsEnglishName) {
    const struct {
        const char* row;
        const char* name;
        const char* english;
    } rows[] = {
        {"Japanese", "IPAゴシック", "IPAGothic"},
        {"JapaneseWithASpace", "IPA P明朝", "IPAPMincho"},
        {"JapaneseOtherCase", "ipaゴシック", "IPAGothic"},
        {"English", "IPAGothic", "IPAGothic"},
        {"EnglishOtherCase", "ipapgothic", "IPAPGothic"},
        {"EnglishOnly", "Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"SubstitutedOnly", "ＭＳ ゴシック", "ＭＳ ゴシック"},
        {"NotInstalled", "No Such Family", "No Such Family"},
        {"Empty", "", ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(CanonicalFamilyName(QString::fromUtf8(r.name)), QString::fromUtf8(r.english)) << r.row;
    }
}

// Fontconfig answers by any name of a family, in any case, without the table of English names.
TEST(QtFontNames, FontconfigKnowsAFamilyByAnyOfItsNames) {
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAGothic"))) GTEST_SKIP() << "IPAGothic is not installed";
    const struct {
        const char* row;
        const char* name;
        bool known;
    } rows[] = {
        {"English", "IPAGothic", true},
        {"EnglishOtherCase", "ipagothic", true},
        {"Japanese", "IPAゴシック", true},
        {"SubstitutedOnly", "ＭＳ ゴシック", false},
        {"NotInstalled", "No Such Family", false},
    };
    for (const auto& r : rows) {
        const std::optional<bool> known = FontconfigHasFamily(QString::fromUtf8(r.name));
        ASSERT_TRUE(known.has_value()) << r.row;
        EXPECT_EQ(*known, r.known) << r.row;
    }
}

// What a run of the tests under LANG prints for --print-font-names: the font database's own names,
// then the families the font dialog returns, the family of new memos and what the old Windows face
// names stand for.
struct FontNamesRun {
    QStringList listed;
    QStringList returned;
};

FontNamesRun RunUnder(const QString& lang) {
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("LC_ALL"), lang);
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("FC_LANG"));
    run.setProcessEnvironment(env);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-font-names")});
    FontNamesRun out;
    if (!run.waitForFinished(30000) || run.exitCode() != 0) return out;
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("listed "))) out.listed << line.mid(7);
        if (line.startsWith(QLatin1String("returned "))) out.returned << line.mid(9);
    }
    return out;
}

TEST(QtFontNames, TheProgramNamesFamiliesAlikeUnderTheCAndAJapaneseLocale) {
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAGothic"))) GTEST_SKIP() << "IPAGothic is not installed";
    const FontNamesRun c = RunUnder(QStringLiteral("C"));
    const FontNamesRun japanese = RunUnder(QStringLiteral("ja_JP.UTF-8"));
    ASSERT_FALSE(c.returned.isEmpty());
    // The locale reached the font database: it names the family in Japanese there.
    EXPECT_TRUE(c.listed.contains(QStringLiteral("IPAGothic")));
    EXPECT_TRUE(japanese.listed.contains(QStringLiteral("IPAゴシック")));
    EXPECT_FALSE(japanese.listed.contains(QStringLiteral("IPAGothic")));
    // Yet the program names every family as under the C locale.
    EXPECT_EQ(japanese.returned.join(QLatin1Char('\n')).toStdString(),
              c.returned.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(c.returned.contains(QStringLiteral("dialog IPAGothic")));
    EXPECT_TRUE(c.returned.contains(QStringLiteral("substitute ＭＳ ゴシック IPAGothic")));
}

}  // namespace
}  // namespace kamiba
