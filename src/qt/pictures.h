#pragma once

#include <QImage>
#include <QString>

#include "common/twips.h"

namespace kamiba {

// Reads a picture file by its content: bitmaps (also run-length encoded, and bare DIBs), icons (the
// largest image of the file), metafiles (played at their own size for a screen of tppX x tppY twips
// per pixel, drawn at twice that many pixels with a device pixel ratio of 2), and whatever else the
// installed image readers know (PNG, JPEG, the first frame of a GIF). A null image when it cannot be
// read. The picture's own size in pixels is its deviceIndependentSize().
QImage LoadPictureFile(const QString& path, TwipsPerPixel tppX = {}, TwipsPerPixel tppY = {});

}  // namespace kamiba

namespace kamiba {

// Remembers the last picture read, so that measuring a picture and then showing it reads the file once.
class PictureCache {
public:
    // The screen's twips per pixel, by which metafiles get their size in pixels.
    void SetTwipsPerPixel(TwipsPerPixel x, TwipsPerPixel y) {
        tppX_ = x;
        tppY_ = y;
    }
    // The picture of a file; null when it cannot be read.
    QImage Load(const QString& path);

private:
    QString path_;
    qint64 size_ = -1;
    qint64 modified_ = 0;
    QImage image_;
    TwipsPerPixel tppX_;
    TwipsPerPixel tppY_;
};

}  // namespace kamiba
