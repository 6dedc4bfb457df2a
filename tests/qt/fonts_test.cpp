#include "qt/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

#include "qt/convert.h"
#include "qt/qt_platform.h"

namespace kamiba {
namespace {

// New memos and the editor write in a Japanese family with proportional Latin letters: in a
// fixed-pitch one each letter has half a kanji, 6 pixels at 9 points, and an "m" shows as a grey
// block (the paste end-to-end test looks at the real pixels).
TEST(QtFonts, TheDefaultFamilyWritesJapaneseWithProportionalLatin) {
    const QString family = JapaneseFontFamily();
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
        << family.toStdString();
    // By the family's English name under every locale (the font database may list it in Japanese).
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP"))) {
        EXPECT_EQ(family, QStringLiteral("Noto Sans CJK JP"));
    } else if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
        EXPECT_EQ(family, QStringLiteral("IPAPGothic"));
    }
    EXPECT_FALSE(QFontDatabase::isFixedPitch(family)) << family.toStdString();
    QtPlatform platform(QStringLiteral("/nonexistent/KAMIBA.INI"));
    EXPECT_EQ(platform.DefaultFont().name, family.toStdString());
    EXPECT_EQ(platform.DefaultFont().size, 9);
    EXPECT_EQ(ToQFont(platform.DefaultFont()).hintingPreference(), QFont::PreferFullHinting)
        << "stems on whole pixels";
}

}  // namespace
}  // namespace kamiba
