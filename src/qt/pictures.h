#pragma once

#include <QImage>
#include <QString>

namespace kamiba {

// Reads a picture file: bitmaps (also run-length encoded ones named .rle), icons (the largest image of
// the file), and whatever else the installed image readers know. A null image when it cannot be read.
QImage LoadPictureFile(const QString& path);

}  // namespace kamiba

namespace kamiba {

// Remembers the last picture read, so that measuring a picture and then showing it reads the file once.
class PictureCache {
public:
    // The picture of a file; null when it cannot be read.
    QImage Load(const QString& path);

private:
    QString path_;
    qint64 size_ = -1;
    qint64 modified_ = 0;
    QImage image_;
};

}  // namespace kamiba
