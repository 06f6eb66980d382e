/*
 * Places and fits the report's controls, using twips for positions and the screen's pixels for
 * geometry. X and Y convert twips to pixels, and Place uses them to set a widget's geometry.
 * FitCaption keeps each caption's designed box and font as dynamic properties on its first call,
 * restores them on every call, widens the box with GrowAcross into room free of siblings, then
 * shrinks the font for what is still missing. AlignCaptionColumns then reads those stored boxes,
 * so it must run after the captions have been fitted.
 */
#include "report/ReportLayout.h"

#include "platform/FlexGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QVariant>

#include <algorithm>

namespace ReportLayout {

namespace {

// Property names under which FitCaption keeps a caption's designed geometry and font;
// AlignCaptionColumns groups captions by the stored box.
const char* const kDesignedBox = "designedBox";
const char* const kDesignedFont = "designedFont";

} // namespace

int X(const QWidget* w, double twips)
{
    return TwipsToPixelsX(twips, w);
}

int Y(const QWidget* w, double twips)
{
    return TwipsToPixelsY(twips, w);
}

void Place(QWidget* w, int left, int top, int width, int height)
{
    // A width or height that rounds to zero pixels is kept at one pixel, so the widget never gets
    // an empty geometry.
    w->setGeometry(X(w, left), Y(w, top), std::max(1, X(w, width)), std::max(1, Y(w, height)));
}

Growth GrowAcross(int missing, int roomLeft, int roomRight, Qt::Alignment align)
{
    Growth g;
    // Left-aligned: missing 5 with roomRight 3 and roomLeft 10 gives right 3, then left 2.
    if (align & Qt::AlignLeft) {
        g.right = std::min(missing, roomRight);
        g.left = std::min(missing - g.right, roomLeft);
    } else if (align & Qt::AlignRight) {
        g.left = std::min(missing, roomLeft);
        g.right = std::min(missing - g.left, roomRight);
    } else {
        // Centred: left first takes half, rounded up, then left is recomputed to take what the
        // right side could not. Missing 5, roomLeft 10, roomRight 1 gives left 3, right 1, then
        // left 4.
        g.left = std::min((missing + 1) / 2, roomLeft);
        g.right = std::min(missing - g.left, roomRight);
        g.left = std::min(missing - g.right, roomLeft);
    }
    return g;
}

void FitCaption(QLabel* caption)
{
    if (caption->wordWrap())
        return;
    // Stored only on the first fit, so each later fit restarts from the designed box and font and
    // a caption does not creep wider with each text change.
    if (!caption->property(kDesignedBox).isValid()) {
        caption->setProperty(kDesignedBox, caption->geometry());
        caption->setProperty(kDesignedFont, caption->font());
    }
    QRect box = caption->property(kDesignedBox).toRect();
    caption->setFont(caption->property(kDesignedFont).value<QFont>());
    caption->setGeometry(box);
    // The shortfall in pixels is measured in the restored designed font, not in a font shrunk by
    // an earlier fit.
    int missing = caption->sizeHint().width() - box.width();
    if (caption->text().isEmpty() || missing <= 0)
        return;

    // A caption keeps a pixel or two off its parent's edges, and off a
    // frame's border as far as the frame's own captions keep off its left
    // one.
    constexpr int kEdge = 2;
    constexpr int kFrameEdge = 6;
    const QWidget* owner = caption->parentWidget();
    const int rightEdge = qobject_cast<const QGroupBox*>(owner) ? kFrameEdge : kEdge;
    // The bounds start at the parent's edges, 6 pixels off a group box's right border and 2 pixels
    // off any other edge, but never inside the box's own designed extent.
    int left = std::min(box.left(), kEdge);
    int right = owner ? std::max(box.right() + 1, owner->width() - rightEdge) : box.right() + 1;
    if (const QWidget* parent = caption->parentWidget()) {
        for (const QObject* o : parent->children()) {
            const auto* w = qobject_cast<const QWidget*>(o);
            if (!w || w == caption || w->isHidden() || w->isWindow())
                continue;
            const QRect g = w->geometry();
            // Only siblings sharing some row of the box's height limit it; a sibling that overlaps
            // the box across neither raises the left bound nor lowers the right one.
            if (g.bottom() < box.top() || g.top() > box.bottom())
                continue;
            if (g.right() < box.left())
                left = std::max(left, g.right() + 1);
            else if (g.left() > box.right())
                right = std::min(right, g.left());
        }
    }
    const Growth grow = GrowAcross(missing, std::max(0, box.left() - left),
                                   std::max(0, right - box.right() - 1), caption->alignment());
    box.adjust(-grow.left, 0, grow.right, 0);
    caption->setGeometry(box);

    // What the room could not give, a smaller font gives.
    QFont font = caption->font();
    // Each step scales by the ratio of box to hint, clamped to 0.5 to 0.97, so every step shrinks
    // the font. Box 90 against hint 100 gives 0.9, which turns 10 pt into 9 pt; at most 20 steps
    // run, never below 1 pt.
    for (int step = 0; step < 20 && caption->sizeHint().width() > box.width(); ++step) {
        const double scale =
            std::clamp(double(box.width()) / std::max(1, caption->sizeHint().width()), 0.5, 0.97);
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
        caption->setFont(font);
    }
}

void AlignCaptionColumns(const QList<QLabel*>& captions)
{
    // Left-aligned captions of one parent designed with one left edge.
    QMap<QPair<const QWidget*, int>, QList<QLabel*>> columns;
    // Only captions that FitCaption has seen have a designed box; wrapping or non-left-aligned
    // captions are never moved.
    for (QLabel* c : captions) {
        const QVariant designed = c->property(kDesignedBox);
        if (!designed.isValid() || !c->parentWidget() || !(c->alignment() & Qt::AlignLeft) || c->wordWrap())
            continue;
        columns[{c->parentWidget(), designed.toRect().left()}] << c;
    }
    for (const QList<QLabel*>& column : std::as_const(columns)) {
        int left = column.first()->x();
        for (const QLabel* c : column)
            left = std::min(left, c->x());
        for (QLabel* c : column) {
            if (c->x() == left)
                continue;
            QRect wider = c->geometry();
            wider.setLeft(left);
            // Only into room that nothing else on its line takes.
            bool free = true;
            // Widening is refused when a widget outside the column would newly overlap; widgets
            // the caption already overlapped do not block it.
            for (const QObject* o : c->parentWidget()->children()) {
                const auto* w = qobject_cast<const QWidget*>(o);
                if (w && w != c && !w->isHidden() && !w->isWindow() && !column.contains(w) &&
                    w->geometry().intersects(wider) && !w->geometry().intersects(c->geometry()))
                    free = false;
            }
            if (free)
                c->setGeometry(wider);
        }
    }
}

} // namespace ReportLayout
