#pragma once

#include <QString>

namespace kamiba {

// The one name of a font family under every locale: the name its font files give in English, else
// their first name, as the font database lists it under the C locale. Under a Japanese desktop the
// font database lists the family by its Japanese name (IPAゴシック for IPAGothic) and knows the
// English one only as another name; settings files keep the English one, so that the next start
// finds it under any locale. Any name of an installed family gives its English name (in any case);
// other names, such as the old Windows face names that are only substituted, come back as they are.
QString CanonicalFamilyName(const QString& family);

}  // namespace kamiba
