// Text output: the font a record's font becomes, and the characters drawn at their advances.
#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "qt/pictures/wmf_play.h"

namespace kamiba::wmf {

// The font and its ascent come from madeFont_, which is rebuilt when the record's font or either
// pixel size differs. DrawString reads the emboldening from the same place, so this must run
// before it.
QFont Player::MakeFont(double* ascent) {
    const Font& f = st_.font;
    // Height 0 means 16 pixels at 96 per inch, scaled to the image: a frame one inch high drawn
    // 192 pixels high gives 16 * 192 / 96 = 32.
    const double px =
        f.height == 0 ? 16.0 * image_.height() / NonZero(std::abs(frame_.height) / frame_.unitsPerInch * 96)
                      : std::abs(f.height) * DeviceScaleY();
    const double widthPx = std::abs(f.width) * DeviceScaleX();
    // Text records mostly follow one another in one font: it is made once for them.
    if (!madeFont_ || madeFont_->record != f || madeFont_->px != px || madeFont_->widthPx != widthPx) {
        QFont font = QtFont(f, px, widthPx, &image_, faces_);
        // A family without a bold face is emboldened here: Qt does it only for glyphs small enough
        // to keep as bitmaps, and big titles would lose their weight.
        double bolden = 0;
        if (font.weight() >= QFont::DemiBold && !HasBoldFace(QFontInfo(font).family())) {
            // The outline pen grows with the size, 2 pixels at a pixel size of 48. The weight goes
            // back to normal so that Qt does not embolden a second time.
            bolden = QFontInfo(font).pixelSize() / 24.0;
            font.setWeight(QFont::Normal);
        }
        madeFont_ = MadeFont{f, px, widthPx, font, QFontMetricsF(font, &image_).ascent(), bolden};
    }
    *ascent = madeFont_->ascent;
    return madeFont_->font;
}

// A stroke lies half on each side of the outline, which thickens the glyphs evenly. The plain path
// uses the font and pen already set on the painter, so the caller sets both first.
void Player::DrawString(const QPointF& at, const QString& text, const QFont& font) {
    if (madeFont_ && madeFont_->bolden > 0) {
        QPainterPath path;
        path.addText(at, font, text);
        painter_.fillPath(path, st_.textColour);
        painter_.strokePath(
            path, QPen(st_.textColour, madeFont_->bolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return;
    }
    painter_.drawText(at, text);
}

void Player::Text(double x, double y, const QByteArray& bytes, const std::vector<int>* dx,
                  const std::optional<QRectF>& rect, std::uint16_t options) {
    // Bit 1 of the alignment starts the text at the current position, ignoring x and y, and moves
    // that position on at the end.
    const bool updateCp = (st_.textAlign & 1) != 0;
    const QPointF at = updateCp ? Map(st_.position) : Map(x, y);
    double ascent = 0;
    const QFont font = MakeFont(&ascent);
    const QFontMetricsF metrics(font, &image_);

    // The characters with their advances in pixels, when the file gives them.
    std::vector<QString> chars;
    std::vector<double> advances;
    QString text;
    if (dx) {
        std::size_t i = 0;
        const auto n = static_cast<std::size_t>(bytes.size());
        while (i < n) {
            const std::size_t len =
                (IsLeadByte(static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)]), st_.font.charset) &&
                 i + 1 < n)
                    ? 2
                    : 1;
            const QString ch = DecodeText(bytes.mid(static_cast<qsizetype>(i), static_cast<qsizetype>(len)),
                                          st_.font.charset);
            double advance = 0;
            // A two-byte character owns two entries of dx, which are added: 12 and 0 give 12.
            // Entries missing from a short array count as 0.
            for (std::size_t k = i; k < i + len && k < dx->size(); ++k) advance += (*dx)[k];
            chars.push_back(ch);
            advances.push_back(advance * DeviceScaleX());
            text += ch;
            i += len;
        }
    } else {
        text = DecodeText(bytes, st_.font.charset);
    }
    double width = 0;
    if (dx) {
        for (double a : advances) width += a;
    } else {
        width = metrics.horizontalAdvance(text);
    }

    // Bits 2 and 4 align horizontally, 8 and 16 vertically. For a width of 80, value 2 (right)
    // starts at -80, 6 (centre) at -40 and 0 at the point itself. Vertically 24 puts the baseline
    // on the point, 8 the bottom and 0 the top.
    const int horizontal = st_.textAlign & 6, vertical = st_.textAlign & 24;
    const double left = horizontal == 2 ? -width : horizontal == 6 ? -width / 2 : 0;
    const double baseline = vertical == 24 ? 0 : vertical == 8 ? -metrics.descent() : ascent;

    // The tested box extends a full width to both sides of the point, as the alignment may put the
    // text on either.
    if (!budget_.Points(static_cast<std::int64_t>(bytes.size())) ||
        !Covers(QRectF(at.x() - width - metrics.height(), at.y() - 2 * metrics.height(),
                       2 * width + 2 * metrics.height(), 4 * metrics.height())) ||
        (rect && !Covers(*rect)))
        return;
    ApplyClip();
    // The rectangle is in image pixels, so it is filled and clipped before the painter is moved
    // and turned.
    if (rect && (options & kTextOpaque)) painter_.fillRect(*rect, st_.bkColour);
    if (rect && (options & kTextClipped)) painter_.setClipRect(*rect, Qt::IntersectClip);
    painter_.save();
    painter_.translate(at);
    // Escapement counts tenths of a degree anticlockwise, while QPainter turns clockwise: 900
    // becomes -90 and the text runs upwards.
    if (st_.font.escapement != 0) painter_.rotate(-st_.font.escapement / 10.0);
    // Background mode 2 is opaque; it fills behind the characters unless the record's own
    // rectangle was already filled.
    if (st_.bkMode == 2 && !(rect && (options & kTextOpaque)))
        painter_.fillRect(QRectF(left, baseline - ascent, width, metrics.height()), st_.bkColour);
    painter_.setFont(font);
    painter_.setPen(st_.textColour);
    if (dx) {
        double pen = left;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            DrawString(QPointF(pen, baseline), chars[i], font);
            pen += advances[i];
        }
    } else {
        DrawString(QPointF(left, baseline), text, font);
    }
    painter_.restore();
    // The position is logical, so the pixel width is scaled back: 60 pixels at 0.5 pixels a unit
    // move it by 120, leftwards if the x axis is mirrored.
    if (updateCp) st_.position.rx() += width / NonZero(DeviceScaleX()) * (Scale().x() < 0 ? -1 : 1);
}

// TextOut and ExtTextOut.
void Player::PlayText(const Record& r) {
    const std::optional<TextRecord> t = ReadTextRecord(r);
    if (!t) return;
    const std::optional<QRectF> rect =
        t->box ? std::optional(MapRect(t->box->left(), t->box->top(), t->box->right(), t->box->bottom()))
               : std::nullopt;
    if (t->bytes.isEmpty()) {
        // Nothing to write, but an opaque rectangle is still filled.
        if (rect && (t->options & kTextOpaque) && Covers(*rect)) {
            ApplyClip();
            painter_.fillRect(*rect, st_.bkColour);
        }
        return;
    }
    // An empty advance list is passed as null, which makes Text measure with the font instead.
    Text(t->x, t->y, t->bytes, t->dx.empty() ? nullptr : &t->dx, rect, t->options);
}

}  // namespace kamiba::wmf
