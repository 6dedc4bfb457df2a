#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QString>
#include <QStringList>

#include "qt/pictures/wmf_records.h"
#include "qt/pictures/wmf_text.h"

// The Qt fonts that metafile fonts are drawn with: the families that stand in for the faces a
// picture names, and the sizes its records ask for.
namespace kamiba::wmf {

// The faces a picture has named so far, each with what else fontconfig is told about it.
struct Faces {
    QStringList named;

    // Whether the font's face may be named: it was, or there is room for one more.
    bool Admit(const QString& key) {
        if (named.contains(key)) return true;
        if (named.size() >= kMaxFaces) return false;
        named << key;
        return true;
    }
};

// The Qt font for a font record heightPx pixels high (the em, or with a positive record height the
// cell) and, when widthPx is not 0, widthPx pixels wide on average: the font is stretched from the
// width of the family it falls back to.
QFont QtFont(const Font& f, double heightPx, double widthPx, QPaintDevice* device, Faces& faces);

// Whether a family has a face of its own for bold text.
bool HasBoldFace(const QString& family);

}  // namespace kamiba::wmf
