/*
 * Draws the program's pictures with QPainter into transparent pixmaps sized for a device pixel
 * ratio. Canvas makes the pixmap in physical pixels and tags it with the ratio, so painting uses
 * logical coordinates. The product picture is designed on a 64-unit grid and scaled to the
 * requested size; the splash is drawn at a fixed 460 by 250 logical size and embeds a 112-pixel
 * product picture.
 */
#include "PicturesDfx.h"

#include "ContactDfx.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Width 72 at ratio 1.5 gives qRound(108) = 108 physical pixels, while painting still uses 0 to
// 72; the transparent fill lets the tile's rounded corners show what lies behind.
QPixmap Canvas(int width, int height, qreal devicePixelRatio) {
    QPixmap pixmap(qRound(width * devicePixelRatio), qRound(height * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Ten points alternate outer and inner radius, starting at -π/2 (straight up, as y grows downward)
// and stepping 36 degrees, so the five tips are the even indices.
QPainterPath Star(QPointF centre, qreal outer, qreal inner) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 == 0 ? outer : inner;
        const QPointF point = centre + QPointF(r * std::cos(angle), r * std::sin(angle));
        if (i == 0) {
            star.moveTo(point);
        } else {
            star.lineTo(point);
        }
    }
    star.closeSubpath();
    return star;
}

// Drawn in 64-pixel units.
void DrawProduct(QPainter& p) {
    QLinearGradient tile(0, 0, 64, 64);
    tile.setColorAt(0, QColor(40, 90, 190));
    tile.setColorAt(1, QColor(10, 40, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    // Inset by one unit, so the antialiased edge of the rounded tile is not clipped at the pixmap
    // border.
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);

    QLinearGradient gold(0, 30, 0, 60);
    gold.setColorAt(0, QColor(255, 226, 110));
    gold.setColorAt(1, QColor(230, 160, 20));
    p.setPen(QPen(QColor(150, 95, 0), 1));
    p.setBrush(gold);
    // With outer radius 14 the top tip is at y 30 and the lower tips near y 55, inside the gold
    // gradient's 30 to 60 span.
    p.drawPath(Star(QPointF(21, 44), 14, 6));

    // The quill: a curved vane along a shaft from the lower left to the upper right.
    QPainterPath vane;
    vane.moveTo(24, 50);
    // Two cubic curves go from (24, 50) out to the tip at (58, 6) and back by different control
    // points, forming the vane's two edges.
    vane.cubicTo(26, 30, 40, 12, 58, 6);
    vane.cubicTo(54, 22, 42, 40, 24, 50);
    QLinearGradient feather(24, 50, 58, 6);
    feather.setColorAt(0, QColor(230, 236, 246));
    feather.setColorAt(1, Qt::white);
    p.setPen(QPen(QColor(170, 185, 210), 1));
    p.setBrush(feather);
    p.drawPath(vane);
    // The shaft is drawn after the vane so it lies on top, and it reaches past both ends of the
    // vane.
    p.setPen(QPen(QColor(120, 135, 160), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 57), QPointF(55, 9));
}

} // namespace

QPixmap DfxProductPicture(int size, qreal devicePixelRatio) {
    QPixmap pixmap = Canvas(size, size, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 64-unit drawing to `size`: 112 gives a factor of 1.75.
    p.scale(size / 64.0, size / 64.0);
    DrawProduct(p);
    return pixmap;
}

QPixmap DfxSplashPicture(qreal devicePixelRatio) {
    constexpr int kWidth = 460;
    constexpr int kHeight = 250;
    QPixmap pixmap = Canvas(kWidth, kHeight, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(24, 60, 140));
    sky.setColorAt(1, QColor(8, 24, 70));
    p.fillRect(QRect(0, 0, kWidth, kHeight), sky);
    p.setPen(QPen(QColor(120, 160, 230), 1));
    // Half-pixel offsets put the one-pixel border on whole pixels at ratio 1.
    p.drawRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1));
    // Made at the canvas's own ratio so it is copied pixel for pixel; at (28, 36) with 112 pixels
    // it ends at x 140, before the text column at 160.
    p.drawPixmap(QPointF(28, 36), DfxProductPicture(112, devicePixelRatio));

    QFont title("Sans Serif");
    title.setPixelSize(28);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(160, 40, 290, 40), Qt::AlignLeft | Qt::AlignVCenter, "Quillmark");
    QFont body("Sans Serif");
    body.setPixelSize(14);
    p.setFont(body);
    p.setPen(QColor(200, 215, 245));
    p.drawText(QRectF(160, 80, 290, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QString(kDfxProductName) + " (NT/W2K/XP)");
    p.setPen(QColor(230, 236, 250));
    p.drawText(QRectF(160, 112, 280, 70), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               "Back up, restore, copy and clear the Internet Explorer Favorites of the "
               "machines of a Windows network.");
    QFont small("Sans Serif");
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(150, 170, 210));
    p.drawText(QRectF(20, kHeight - 32, kWidth - 40, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString("A product of ") + kDfxMakerName);
    // Shares the rectangle of the maker line, aligned to the opposite side.
    p.drawText(QRectF(20, kHeight - 32, kWidth - 40, 20), Qt::AlignRight | Qt::AlignVCenter,
               "Starting...");
    return pixmap;
}
