#pragma once

#include <QString>
#include <optional>

namespace kamiba {

// The one name of a font family under every locale: the name its font files give in English, else
// their first name, as the font database lists it under the C locale. Under a Japanese desktop the
// font database lists the family by its Japanese name (IPAゴシック for IPAGothic) and knows the
// English one only as another name; settings files keep the English one, so that the next start
// finds it under any locale. Any name of an installed family gives its English name (in any case);
// other names, such as the old Windows face names that are only substituted, come back as they are.
QString CanonicalFamilyName(const QString& family);

// Whether some installed font has this family name (in any language, in any case), as fontconfig
// tells without the font database and without the table of English names (which walks every font
// and is read only when a font is chosen); nothing when fontconfig is not there to ask.
std::optional<bool> FontconfigHasFamily(const QString& family);

}  // namespace kamiba
