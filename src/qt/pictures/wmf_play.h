#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "qt/pictures/picture_budget.h"
#include "qt/pictures/wmf_fonts.h"
#include "qt/pictures/wmf_frame.h"
#include "qt/pictures/wmf_records.h"
#include "qt/pictures/wmf_text.h"

// The player of metafile records: the device context it keeps and the drawing on a QPainter. Play
// hands each record to the part that reads its family: wmf_play_state.cpp (the device context, the
// objects and the clip), wmf_play_shapes.cpp, wmf_play_text.cpp and wmf_play_raster.cpp.
namespace kamiba::wmf {

inline QColor ColourOf(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

struct Pen {
    int style = 0;
    double width = 0;
    QColor colour = Qt::black;
};

struct Brush {
    int style = 0;
    QColor colour = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct Object {
    enum class Kind { Pen, Brush, Font, Region, Other } kind = Kind::Other;
    Pen pen;
    Brush brush;
    Font font;
    std::vector<QRectF> region;  // the rectangles of a region, in logical units
};

struct State {
    int mapMode = kMmAnisotropic;
    QPointF windowOrg, windowExt{1, 1}, viewportOrg, viewportExt{1, 1};
    Pen pen;
    Brush brush;
    Font font;
    int textAlign = 0;
    QColor textColour = Qt::black;
    QColor bkColour = Qt::white;
    int bkMode = 2;  // opaque
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    std::optional<QRegion> clip;
};

inline double NonZero(double v) {
    return v == 0 ? 1 : v;
}

// What a player that draws nothing collects: the box around what the records would draw, in the units
// of the frame it is given, the margin of the widest pen made, and the texts it may still measure.
struct Bounds {
    double left = kFar, top = kFar, right = -kFar, bottom = -kFar;
    double margin = 1;
    int measuresLeft = kMaxMeasuredTexts;
    // The font texts were measured in last.
    struct Measure {
        Font record;
        double perUnit;
        QFont font;
    };
    std::optional<Measure> measure;

    void Include(const QPointF& p) {
        left = std::min(left, std::max(p.x(), -kFar));
        right = std::max(right, std::min(p.x(), kFar));
        top = std::min(top, std::max(p.y(), -kFar));
        bottom = std::max(bottom, std::min(p.y(), kFar));
    }
};

class Player {
public:
    // A player with bounds draws nothing: its drawing records only widen the bounds, and it neither
    // clips nor decodes the bitmaps of pattern brushes. Its device context is the one drawing keeps.
    Player(QImage& image, const Frame& frame, std::size_t objects, PictureBudget& budget,
           Bounds* bounds = nullptr)
        : image_(image),
          painter_(&image),
          imageWidth_(image.width()),
          imageHeight_(image.height()),
          frame_(frame),
          budget_(budget),
          bounds_(bounds) {
        SetRenderHints();
        objects_.resize(objects);
        st_.windowOrg = st_.viewportOrg = frame.drawn ? QPointF() : QPointF(frame.left, frame.top);
        st_.windowExt = st_.viewportExt = QPointF(frame.width, frame.height);
    }

    // Plays one record; false once the budget is spent.
    bool Play(const Record& r);

private:
    // --- the families of records
    void PlayState(const Record& r);
    void PlayObject(const Record& r);
    void PlayClip(const Record& r);
    void PlayShape(const Record& r);
    void PlayText(const Record& r);
    void PlayRaster(const Record& r);
    // --- the same families, when the player only collects bounds (wmf_play_bounds.cpp)
    void BoundShape(const Record& r);
    void BoundText(const Record& r);
    void BoundRaster(const Record& r);
    void BoundBox(int l, int t, int r, int b) {
        bounds_->Include(Map(l, t));
        bounds_->Include(Map(r, b));
    }

    void SetRenderHints() {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    }

    // --- mapping
    QPointF Scale() const;
    QPointF Map(double x, double y) const;
    QPointF Map(const QPointF& p) const { return Map(p.x(), p.y()); }
    QRectF MapRect(double l, double t, double r, double b) const {
        return QRectF(Map(l, t), Map(r, b)).normalized();
    }
    double DeviceScaleX() const { return std::abs(Scale().x() * image_.width() / NonZero(frame_.width)); }
    double DeviceScaleY() const { return std::abs(Scale().y() * image_.height() / NonZero(frame_.height)); }

    // --- the budget: whether the drawing may cover area (device pixels, within the image) this many
    // times over; false once the budget is spent
    bool Covers(const QRectF& area, std::int64_t times = 1);
    bool Outline(const QPainterPath& path, double penWidth);
    std::int64_t EdgeWork(const QPainterPath& path) const;

    // --- objects
    void AddObject(Object o);
    void CapPattern(Brush& brush);
    void Select(std::size_t index);

    // --- drawing
    void ApplyClip();
    void FillPath(const QPainterPath& path);
    QPen MakePen() const;
    void Shape(const QPainterPath& path, bool fill);
    QPainterPath Polygon(const Record& r, std::size_t first, std::size_t count) const;
    void ArcShape(const Record& r, int kind);
    void Text(double x, double y, const QByteArray& bytes, const std::vector<int>* dx,
              const std::optional<QRectF>& rect, std::uint16_t options);
    QFont MakeFont(double* ascent);
    void DrawString(const QPointF& at, const QString& text, const QFont& font);
    void PatBlt(const BlitRecord& b);
    void Blit(const QImage& source, QRectF sourceRect, double x, double y, double w, double h,
              std::uint32_t rop);
    void RasterOp(const QRect& target, const QImage* source, const QRectF& sourceRect, bool flipX, bool flipY,
                  std::uint8_t rop);
    QImage Bitmap16(const std::uint8_t* p, std::size_t size) const;
    void ClipRect(const Record& r, bool exclude);
    QRegion DeviceRegion(const Object& region);

    QImage& image_;
    QPainter painter_;
    const int imageWidth_, imageHeight_;  // the image's size, which Map asks for every point
    Frame frame_;
    State st_;
    std::vector<State> saved_;
    std::vector<std::optional<Object>> objects_;
    struct MadeFont {
        Font record;
        double px, widthPx;
        QFont font;
        double ascent;
        double bolden;  // the width of the outline that emboldens the glyphs, or 0
    };
    std::optional<MadeFont> madeFont_;
    Faces faces_;
    PictureBudget& budget_;
    Bounds* bounds_;
    std::int64_t patternPixels_ = 0;
};

}  // namespace kamiba::wmf
