#include "qt/pictures/wmf_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef KAMIBA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kamiba::wmf {

namespace {

bool IsRoman(const Font& f) {
    return (f.pitchFamily & 0xF0) == 0x10;
}

// The face without what only tells the system's font mapper something: the mark of vertical
// writing, and the character set some faces name in a suffix ("Arial CE", "Times New Roman Cyr").
QString BareFace(const QString& face) {
    QString bare = face.startsWith(u'@') ? face.mid(1) : face;
    for (const char* suffix :
         {" CE", " CYR", " Greek", " TUR", " Baltic", " (Hebrew)", " (Arabic)", " (Vietnamese)"}) {
        if (bare.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            bare.chop(static_cast<qsizetype>(std::strlen(suffix)));
            break;
        }
    }
    return bare.trimmed();
}

// Japanese faces, by their characters or their Latin names; the Japanese families stand in for them.
bool IsJapaneseFace(const QString& face) {
    for (const QChar c : face)
        if (c.unicode() > 0x7F) return true;
    for (const char* name : {"MS Gothic", "MS PGothic", "MS UI Gothic", "MS Mincho", "MS PMincho", "Meiryo",
                             "Yu Gothic", "Yu Mincho", "Osaka", "HG"}) {
        const QLatin1String n(name);
        // "HG" begins a family of names (HGGothicM, HGMinchoE, ...): one more capital follows it.
        if (n.size() == 2 ? face.size() > 2 && face.startsWith(n) && face[2].isUpper()
                          : face.startsWith(n, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The family with the same letter widths as a common Windows face, so that text keeps its length.
QString MetricCompatibleFamily(const QString& face) {
    static const struct {
        const char* face;
        const char* family;
    } kFaces[] = {
        {"Arial", "Liberation Sans"},
        {"Arial MT", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Helv", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Helvetica Narrow", "Liberation Sans Narrow"},
        {"Times New Roman", "Liberation Serif"},
        {"Times New Roman PS", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Times Roman", "Liberation Serif"},
        {"Tms Rmn", "Liberation Serif"},
        {"MS Serif", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Courier New PS", "Liberation Mono"},
    };
    for (const auto& row : kFaces)
        if (face.compare(QLatin1String(row.face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(row.family);
    return {};
}

#ifdef KAMIBA_HAVE_FONTCONFIG

// The language of a character set, for fontconfig to choose among families that lack the face;
// the default set follows the desktop's language.
const char* LanguageOf(int charset) {
    switch (charset) {
        case 0:
            return "en";
        case 128:
            return "ja";
        case 129:
        case 130:
            return "ko";
        case 134:
            return "zh-cn";
        case 136:
            return "zh-tw";
        case 161:
            return "el";
        case 162:
            return "tr";
        case 163:
            return "vi";
        case 177:
            return "he";
        case 178:
            return "ar";
        case 186:
            return "lt";
        case 204:
            return "ru";
        case 222:
            return "th";
        case 238:
            return "pl";
        default:
            return nullptr;
    }
}

// The family fontconfig would draw a face with: the face itself, a family it configures as the face's
// stand-in, or the default family of the face's kind (serif, monospace, sans-serif) for its language.
QString FontconfigFamily(const QString& face, const Font& f) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    const QByteArray name = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    const int kind = f.pitchFamily & 0xF0;
    const char* generic = kind == 0x10                                 ? "serif"
                          : (kind == 0x30 || (f.pitchFamily & 3) == 1) ? "monospace"
                                                                       : "sans-serif";
    FcValue value;
    value.type = FcTypeString;
    value.u.s = reinterpret_cast<const FcChar8*>(generic);
    FcPatternAddWeak(pattern, FC_FAMILY, value, FcTrue);
    if (const char* language = LanguageOf(f.charset))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString family;
    FcChar8* found = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
        family = QString::fromUtf8(reinterpret_cast<const char*>(found));
    if (match) FcPatternDestroy(match);
    return family;
}

#else

QString FontconfigFamily(const QString&, const Font&) {
    return {};
}

#endif

QString FaceKey(const QString& face, const Font& f) {
    return face.toCaseFolded() + u'/' + QString::number(f.pitchFamily) + u'/' + QString::number(f.charset);
}

// fontconfig's family for a face, remembered.
QString BestFamily(const QString& face, const Font& f) {
    static QMutex mutex;
    static QHash<QString, QString> remembered;
    const QString key = FaceKey(face, f);
    {
        const QMutexLocker lock(&mutex);
        if (const auto found = remembered.constFind(key); found != remembered.cend()) return *found;
    }
    const QString family = FontconfigFamily(face, f);
    const QMutexLocker lock(&mutex);
    if (remembered.size() < kMaxRememberedFaces) remembered.insert(key, family);
    return family;
}

// The families a font is drawn with, best first: the face itself when it is installed, its
// metric-compatible family or fontconfig's choice for it, then the Japanese family of its kind,
// which also gives the characters the others lack. Symbol text takes families that hold the
// Greek letters, the signs and the brace pieces.
QStringList FamiliesFor(const Font& f, Faces& faces) {
    const QString japanese = IsRoman(f) ? QStringLiteral("IPAMincho") : QStringLiteral("IPAGothic");
    if (f.charset == kSymbolText)
        return {QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans"), japanese};
    QStringList families;
    const bool named = !f.face.isEmpty() && faces.Admit(FaceKey(f.face, f));
    if (named) families << f.face;
    const QString bare = BareFace(f.face);
    if (!bare.isEmpty() && !IsJapaneseFace(bare)) {
        QString stand = MetricCompatibleFamily(bare);
        if (stand.isEmpty() && named) stand = BestFamily(bare, f);
        if (!stand.isEmpty() && !families.contains(stand, Qt::CaseInsensitive)) families << stand;
    }
    families << japanese;
    return families;
}

}  // namespace

bool HasBoldFace(const QString& family) {
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.cbegin(), styles.cend(), [&](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

namespace {

// The average width of a font's characters as the system reckons it: the letters and the space,
// each by how often it occurs in English text.
double AverageCharWidth(const QFontMetricsF& m) {
    static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                         56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
    double sum = 166 * m.horizontalAdvance(QChar(u' '));
    for (int i = 0; i < 26; ++i)
        sum += kWeights[i] * m.horizontalAdvance(QChar(static_cast<char16_t>(u'a' + i)));
    return sum / 1000;
}

}  // namespace

QFont QtFont(const Font& f, double heightPx, double widthPx, QPaintDevice* device, Faces& faces) {
    QFont font;
    font.setFamilies(FamiliesFor(f, faces));
    const double px = std::clamp(heightPx, 0.5, 2048.0);
    font.setPointSizeF(px * 72 / 96);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strike);
    if (f.height > 0) {
        // A positive height is the cell height, internal leading included.
        const QFontMetricsF m(font, device);
        if (m.height() > 0) font.setPointSizeF(std::clamp(px * px / m.height(), 0.5, 2048.0) * 72 / 96);
    }
    if (widthPx > 0) {
        const double average = AverageCharWidth(QFontMetricsF(font, device));
        if (average > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(widthPx / average * 100)), 1, 4000));
    }
    return font;
}

}  // namespace kamiba::wmf
