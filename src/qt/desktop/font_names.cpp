#include "qt/desktop/font_names.h"

#include <QHash>
#include <QList>
#include <QStringList>

#ifdef KAMIBA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kamiba {

namespace {

#ifdef KAMIBA_HAVE_FONTCONFIG

struct LanguageName {
    QString name;
    QString language;  // "en", "ja", ... or "" when the font does not say
};

// A face's family names in the order of its font file, each with its language.
QList<LanguageName> FamilyNames(FcPattern* face) {
    QList<LanguageName> out;
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(face, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        FcChar8* language = nullptr;
        LanguageName entry{QString::fromUtf8(reinterpret_cast<const char*>(name)), QString()};
        if (FcPatternGetString(face, FC_FAMILYLANG, k, &language) == FcResultMatch)
            entry.language = QString::fromUtf8(reinterpret_cast<const char*>(language));
        out.push_back(entry);
    }
    return out;
}

// The name the font database lists a face by under the C locale: the first English one, then one
// in English of another country, else the first.
qsizetype EnglishIndex(const QList<LanguageName>& names) {
    qsizetype otherCountry = -1;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString& language = names[k].language;
        if (language.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) return k;
        if (otherCountry < 0 && language.size() > 2 &&
            language.startsWith(QLatin1String("en"), Qt::CaseInsensitive) &&
            (language[2] == QLatin1Char('-') || language[2] == QLatin1Char('_')))
            otherCountry = k;
    }
    return otherCountry >= 0 ? otherCountry : 0;
}

// Every family name, case-folded, to its English name: an English name to itself, a name in another
// language to the English name at the same place among the names of its language: a face named "Foo", "Foo
// Bold", "フー", "フー 太字" maps "フー" to "Foo" and "フー 太字" to "Foo Bold". The font files are read in
// their own order, not in the desktop's language as a font listing gives them.
QHash<QString, QString> ReadCanonicalNames() {
    QHash<QString, QString> out;
    if (!FcInit()) return out;
    for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
        const FcFontSet* faces = FcConfigGetFonts(nullptr, set);
        if (faces == nullptr) continue;
        for (int i = 0; i < faces->nfont; ++i) {
            const QList<LanguageName> names = FamilyNames(faces->fonts[i]);
            if (names.isEmpty()) continue;
            const QString english = names[EnglishIndex(names)].language;
            QStringList canonical;
            for (const LanguageName& n : names) {
                if (n.language != english) continue;
                canonical << n.name;
                const QString key = n.name.toCaseFolded();
                if (!out.contains(key)) out.insert(key, n.name);
            }
            QHash<QString, qsizetype> place;
            for (const LanguageName& n : names) {
                const qsizetype at = place[n.language]++;
                if (n.language == english) continue;
                const QString key = n.name.toCaseFolded();
                if (!out.contains(key)) out.insert(key, canonical[qMin(at, canonical.size() - 1)]);
            }
        }
    }
    return out;
}

#else

// Without fontconfig the font database names every family one way under every locale.
QHash<QString, QString> ReadCanonicalNames() {
    return {};
}

#endif

const QHash<QString, QString>& CanonicalNames() {
    static const QHash<QString, QString> names = ReadCanonicalNames();
    return names;
}

}  // namespace

QString CanonicalFamilyName(const QString& family) {
    const QHash<QString, QString>& names = CanonicalNames();
    const auto found = names.constFind(family.toCaseFolded());
    if (found != names.cend()) return *found;
    return family;
}

std::optional<bool> FontconfigHasFamily(const QString& family) {
#ifdef KAMIBA_HAVE_FONTCONFIG
    // One listing of the faces of that family (fontconfig compares every name of a face, in any
    // case), not the walk over every font that the table of English names takes.
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return std::nullopt;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* faces = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    const bool found = faces != nullptr && faces->nfont > 0;
    if (faces) FcFontSetDestroy(faces);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (faces == nullptr) return std::nullopt;
    return found;
#else
    (void)family;
    return std::nullopt;
#endif
}

}  // namespace kamiba
