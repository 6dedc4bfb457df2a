#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <optional>

#include "qt/pictures/picture_budget.h"

// A player of Windows metafiles (placeable and plain) that draws with QPainter. It reads files from
// anywhere: every record's length is checked against the file, unknown records are skipped, and the
// number of records, objects and saved states is bounded.
namespace kamiba {

// Whether bytes begin like a metafile.
bool LooksLikeMetafile(const QByteArray& bytes);

// The picture's own size in twips: from the placeable header's bounding box and units per inch, or
// else from the first window extent (logical units taken as twips unless a mapping mode says
// otherwise). Nothing when the bytes are no metafile or give no size.
std::optional<QSizeF> MetafileSizeTwips(const QByteArray& bytes);

// Plays the metafile into a transparent image of pixelWidth x pixelHeight pixels; a null image when
// the bytes are no metafile. Drawing stops where the budget (a fresh one when null) runs out.
QImage RenderMetafile(const QByteArray& bytes, int pixelWidth, int pixelHeight,
                      PictureBudget* budget = nullptr);

}  // namespace kamiba
