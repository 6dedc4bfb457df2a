#include "qt/desktop/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <optional>

#include "qt/desktop/font_names.h"

namespace kamiba {

namespace {

// The family list names fonts in the desktop's language (IPAゴシック under a Japanese locale), so
// a family is looked up by any of its names.
bool HasFamily(const QStringList& families, const QString& name) {
    return families.contains(name, Qt::CaseInsensitive) || QFontDatabase::hasFamily(name);
}

// The first installed of the wanted families, then the general Japanese family.
QStringList Candidates(const QStringList& families, std::initializer_list<const char*> wanted) {
    QStringList out;
    for (const char* w : wanted) {
        const QString name = QString::fromUtf8(w);
        if (HasFamily(families, name)) out << name;
    }
    const QString general = JapaneseFontFamily();
    if (!out.contains(general)) out << general;
    return out;
}

}  // namespace

QString JapaneseFontFamily() {
    // By its English name: new memos store the same family under every locale.
    static const QString family = [] {
        // A proportional family first: at the memos' 9 points (12 pixels) a fixed-pitch Japanese font
        // gives each Latin letter half a kanji, 6 pixels, where the three stems of an "m" cannot
        // stand apart, and it turns into a grey block whatever the hinting or antialiasing. Noto
        // Sans CJK puts all three stems of an "m" on whole pixels; IPAPGothic two of them.
        // Fontconfig answers for the usual families (by their English names) without the font
        // database, which is then filled only when the first memo is drawn, and without the table of
        // every family's English name.
        const char* const preferredFamilies[] = {"Noto Sans CJK JP", "IPAPGothic", "IPAexGothic",
                                                 "IPAGothic"};
        for (const char* preferred : preferredFamilies) {
            const QString name = QString::fromUtf8(preferred);
            const std::optional<bool> known = FontconfigHasFamily(name);
            if (!known) break;
            if (*known) return name;
        }
        return CanonicalFamilyName([&] {
            const QStringList families = QFontDatabase::families();
            for (const char* preferred : preferredFamilies) {
                if (HasFamily(families, QString::fromUtf8(preferred))) return QString::fromUtf8(preferred);
            }
            const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
            for (const QString& candidate : japanese) {
                if (!QFontDatabase::isFixedPitch(candidate)) return candidate;
            }
            if (!japanese.isEmpty()) return japanese.first();
            for (auto system : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese,
                                QFontDatabase::Korean}) {
                const QStringList cjk = QFontDatabase::families(system);
                if (!cjk.isEmpty()) return cjk.first();
            }
            return QGuiApplication::font().family();
        }());
    }();
    return family;
}

namespace {
constexpr char kDefaultMonoFamily[] = "DejaVu Sans Mono";
}  // namespace

QString DefaultMemoFontFamily() {
    // Asked of fontconfig first: the font database's listing of every font waits for the first
    // memo's drawing.
    static const QString family = [] {
        const QString mono = QString::fromUtf8(kDefaultMonoFamily);
        const std::optional<bool> known = FontconfigHasFamily(mono);
        return (known ? *known : QFontDatabase::hasFamily(mono)) ? mono : JapaneseFontFamily();
    }();
    return family;
}

void UseMemoHinting(QFont& font) {
    font.setHintingPreference(QFont::PreferFullHinting);
}

namespace {

constexpr const char* kWindowsFaceNames[] = {"ＭＳ ゴシック", "MS Gothic", "ＭＳ Ｐゴシック", "MS PGothic",
                                             "ＭＳ 明朝",     "MS Mincho", "ＭＳ Ｐ明朝",     "MS PMincho"};

}  // namespace

void InstallFontSubstitutionsFor(const QString& family) {
    static bool looked = false;
    if (looked) return;
    for (const char* name : kWindowsFaceNames) {
        if (family.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0) {
            looked = true;
            InstallFontSubstitutions();
            return;
        }
    }
}

void InstallFontSubstitutions() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    const QStringList families = QFontDatabase::families();
    const QStringList gothic = Candidates(families, {"IPAGothic", "IPAexGothic"});
    const QStringList pgothic = Candidates(families, {"IPAPGothic", "IPAexGothic", "IPAGothic"});
    const QStringList mincho = Candidates(families, {"IPAMincho", "IPAexMincho"});
    const QStringList pmincho = Candidates(families, {"IPAPMincho", "IPAexMincho", "IPAMincho"});

    const struct {
        const char* windowsName;
        const QStringList& substitutes;
    } table[] = {
        {"ＭＳ ゴシック", gothic}, {"MS Gothic", gothic},   {"ＭＳ Ｐゴシック", pgothic},
        {"MS PGothic", pgothic},   {"ＭＳ 明朝", mincho},   {"MS Mincho", mincho},
        {"ＭＳ Ｐ明朝", pmincho},  {"MS PMincho", pmincho},
    };
    for (const auto& row : table) {
        const QString name = QString::fromUtf8(row.windowsName);
        // An installed font of that very name wins over any substitute.
        if (HasFamily(families, name)) continue;
        QFont::insertSubstitutions(name, row.substitutes);
    }
    // The default family has no Japanese: its kanji and kana come from the general Japanese family,
    // not from whatever the font configuration finds first.
    if (DefaultMemoFontFamily() != JapaneseFontFamily()) {
        QFont::insertSubstitution(DefaultMemoFontFamily(), JapaneseFontFamily());
    }
}

}  // namespace kamiba
