#pragma once

// What the tests of the picture readers share: a test card, pixel comparisons, and metafiles drawn
// on a 100 x 100 pixel picture.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <functional>
#include <string>

#include "pictures/picture_corpus.h"
#include "qt/pictures/wmf_player.h"

namespace kamiba::corpus {

// A 7 x 3 test card (an odd width pads every row) in colours every depth holds exactly.
inline QImage Card(int colours) {
    static const QRgb kColours[] = {qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 0, 0),
                                    qRgb(0, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 255, 0),
                                    qRgb(0, 255, 255), qRgb(255, 0, 255)};
    QImage img(7, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) img.setPixel(x, y, kColours[(x + 2 * y) % colours]);
    return img;
}

inline void ExpectSamePixels(const QImage& got, const QImage& want, const std::string& name) {
    ASSERT_FALSE(got.isNull()) << name;
    ASSERT_EQ(got.size(), want.size()) << name;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(QColor(got.pixel(x, y)), QColor(want.pixel(x, y))) << name << " at " << x << "," << y;
}

inline constexpr int kNullPen = 5;

inline int Lo(QRgb c) {
    return qRed(c) | (qGreen(c) << 8);
}
inline int Hi(QRgb c) {
    return qBlue(c);
}

// A 1000 x 1000 unit picture at 1000 units per inch, drawn on 100 x 100 pixels: 10 units a pixel.
inline QImage Draw(const std::function<void(Metafile&)>& records) {
    Metafile m;
    m.Rec(kSetWindowOrg, {0, 0}).Rec(kSetWindowExt, {1000, 1000});
    records(m);
    return RenderMetafile(m.Placeable(0, 0, 1000, 1000, 1000), 100, 100);
}

// A solid brush of this colour and no pen, selected (objects 0 and 1).
inline void SolidFill(Metafile& m, QRgb c) {
    m.Rec(kCreateBrushIndirect, {0, Lo(c), Hi(c), 0}).Rec(kSelectObject, {0});
    m.Rec(kCreatePenIndirect, {kNullPen, 0, 0, 0, 0}).Rec(kSelectObject, {1});
}

inline QColor At(const QImage& img, int x, int y) {
    return QColor::fromRgba(img.pixel(x, y));
}

inline const QColor kClear(0, 0, 0, 0);
inline const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0);

}  // namespace kamiba::corpus
