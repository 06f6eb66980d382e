#pragma once
// The curves of a picture box drawn straight into its pixels: thick
// smoothed line segments with square ends, taken from the last drawn to the
// first.
//
// A graph of hundreds of curves paints most of its curve pixels over and
// over, each later curve covering the earlier ones where they run together.
// Taken last first, each pixel keeps how much of what lies under it still
// shows; a pixel wholly covered takes no more work, and a segment whose
// pixels are all covered is passed over at once. The picture is the one a
// painter makes drawing the same segments first to last, each filled on its
// own (its share of each pixel in 255ths, laid over what is there), but for
// a unit of colour or so along the smoothed edges.
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>

#include <cstdint>
#include <limits>
#include <vector>

class CurveRaster {
  public:
    // Draws into the pixels of `picture` inside `area` (clipped to the
    // picture), over what the picture holds. A picture whose pixels are
    // not 32-bit RGB or premultiplied ARGB is made premultiplied ARGB.
    CurveRaster(QImage& picture, const QRect& area);
    explicit CurveRaster(QImage& picture) : CurveRaster(picture, picture.rect()) {}

    // A segment from `a` to `b` (pixel coordinates, 0,0 the top left corner
    // of the picture), `width` pixels wide, its ends squared off half the
    // width beyond its end points, in the opaque colour `color`, drawn
    // before every segment given so far: under them. A segment of no length
    // is a square of the width around its point; one with an end that is no
    // finite number, or of no width, draws nothing.
    void under(QPointF a, QPointF b, double width, QRgb color);

    // Whether every pixel that segments lying within `box` (pixel
    // coordinates, their end points inside it) `width` wide could colour is
    // covered already: such segments, given now, would change nothing.
    bool covered(const QRectF& box, double width) const;

    // Lays the segments over the picture. Call once, at the end.
    void finish();

  private:
    // What the segments so far make of a pixel: the share of it they cover
    // and their colour times that share.
    struct Layer {
        float covered = 0;
        float red = 0;
        float green = 0;
        float blue = 0;
    };
    // Whether any of `pixels` (of the area) can still show through.
    bool anyOpen(const QRect& pixels) const;
    // The layer of pixel x, y of the area, made when first asked for.
    Layer& layerAt(int x, int y);

    // Layers are kept for squares of Tile x Tile pixels that a segment
    // reaches: the curves of a graph cross a small part of it.
    static constexpr int Tile = 8;

    QImage& picture;
    QRect area;
    int words = 0; // per row of `open`
    // Per row of the area, a bit per pixel that can still show through.
    std::vector<std::uint64_t> open;
    int tilesPerRow = 0;
    // Per square of the area, where its layers begin in `layers` (-1: none).
    std::vector<std::int32_t> tiles;
    std::vector<Layer> layers; // a square's row by row
    // The reach of the pen width last seen, and the rectangle beyond which a
    // segment is cut.
    double reachWidth = std::numeric_limits<double>::quiet_NaN();
    double reach = 0;
    QRectF reachArea;
};
