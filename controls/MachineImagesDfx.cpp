/*
 * Draws the four 16-unit machine pictures with QPainter from vector parts (a monitor, a globe and
 * a failure mark) and wraps them as icons. DfxDrawMachineImage paints one picture into a
 * transparent image, scaling the painter so all coordinates stay in 16-unit space at any pixel
 * size. DfxIconAtScales turns a drawing function into one icon holding its scale-1 and scale-2
 * pixmaps. DfxMachineImage builds all four icons on its first call and keeps them in a holder
 * object owned by the application.
 */
#include "MachineImagesDfx.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRadialGradient>

#include <array>

// Draws beyond the bottom of `frame`: a 1.5-unit neck, then a foot 60% of the frame's width and
// 1.5 high, so the caller leaves 3 units below it. For frame (1.5, 1.5, 13, 10) the bottom is
// 11.5, the centre x is 8, and the foot spans x 4.1 to 11.9 and y 13 to 14.5, inside the 16
// square.
void DfxDrawMonitor(QPainter& p, const QRectF& frame, const QBrush& screen) {
    QLinearGradient bezel(frame.topLeft(), frame.bottomRight());
    bezel.setColorAt(0, QColor(236, 233, 216));
    bezel.setColorAt(1, QColor(172, 168, 153));
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(bezel);
    p.drawRect(frame);
    // The screen is inset 2 units on each side, leaving the bezel visible as a border.
    QRectF glass = frame.adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(96, 96, 96), 0.8));
    p.setBrush(screen);
    p.drawRect(glass);
    qreal cx = frame.center().x();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(QRectF(cx - 1, frame.bottom(), 2, 1.5));
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(200, 197, 182));
    p.drawRect(QRectF(cx - frame.width() * 0.3, frame.bottom() + 1.5, frame.width() * 0.6, 1.5));
}

void DfxDrawGlobe(QPainter& p) {
    // The ball runs from 1.5 to 14.5; the gradient's bright centre sits up and to the left of the
    // ball's centre.
    QRectF ball(1.5, 1.5, 13, 13);
    QRadialGradient sea(QPointF(5.5, 5), 10);
    sea.setColorAt(0, QColor(150, 205, 255));
    sea.setColorAt(1, QColor(24, 86, 178));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawEllipse(ball);
    // Two continents, clipped to the ball.
    QPainterPath clip;
    clip.addEllipse(ball);
    // The clip is saved and restored so that the grid lines and the outline drawn afterwards are
    // not clipped.
    p.save();
    p.setClipPath(clip);
    p.setBrush(QColor(58, 160, 62));
    QPainterPath land;
    land.moveTo(3, 5);
    land.cubicTo(5, 2, 8, 3, 8, 5);
    land.cubicTo(8, 7, 6, 8, 6.5, 10.5);
    land.cubicTo(5, 11, 3, 9, 3, 5);
    land.moveTo(9.5, 8);
    land.cubicTo(11, 7, 14, 8, 14, 10);
    land.cubicTo(13, 13, 10.5, 13.5, 9.5, 11.5);
    // This closes only the second shape; the first already ends at its start point (3, 5).
    land.closeSubpath();
    p.drawPath(land);
    p.restore();
    p.setBrush(Qt::NoBrush);
    // A meridian ellipse and the equator in translucent white; the dark outline is drawn last,
    // over the edges of the land.
    p.setPen(QPen(QColor(255, 255, 255, 110), 0.7));
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.setPen(QPen(QColor(16, 52, 120), 1));
    p.drawEllipse(ball);
}

namespace {

// A red disc with a white cross at the lower right: the machine's last action failed.
void DrawFailureMark(QPainter& p) {
    // The disc spans 7.5 to 15.5 on x, overlapping the monitor's lower right. The cross runs
    // between the disc's box corners inset by 2.6, for example from (10.1, 9.1) to (12.9, 11.9).
    const QRectF disc(7.5, 6.5, 8, 8);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(QColor(208, 28, 28));
    p.drawEllipse(disc);
    p.setPen(QPen(QColor(255, 255, 255), 1.6, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = 2.6;
    p.drawLine(disc.topLeft() + QPointF(inset, inset), disc.bottomRight() - QPointF(inset, inset));
    p.drawLine(disc.topRight() + QPointF(-inset, inset),
               disc.bottomLeft() + QPointF(inset, -inset));
}

// A QObject, so that it can be parented to the application and destroyed with it.
class TImageHolder final : public QObject {
public:
    using QObject::QObject;
    std::array<QIcon, kDfxMachineImageCount> Icons;
};

} // namespace

QImage DfxDrawMachineImage(int index, int scale) {
    if (index < 0 || index >= kDfxMachineImageCount || scale < 1) {
        return {};
    }
    // Transparent fill, so that whatever a picture leaves undrawn stays see-through; at scale 2
    // the image is 32x32 and the point (1.5, 1.5) lands on (3, 3).
    QImage image(kDfxMachineImageSize * scale, kDfxMachineImageSize * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale); // drawn in 16-pixel units at any size
    QColor blank(246, 250, 255);
    switch (index) {
    case 0:
        DfxDrawGlobe(p);
        break;
    case 1: {
        // The vertical gradient covers 0 to 8 for the upper screen and is then moved to 6 to 13,
        // so that the lower screen gets the same shading relative to its own position.
        QLinearGradient desk(0, 0, 0, 8);
        desk.setColorAt(0, QColor(70, 130, 220));
        desk.setColorAt(1, QColor(20, 60, 150));
        DfxDrawMonitor(p, QRectF(0.5, 0.5, 9, 7), desk);
        desk.setStart(0, 6);
        desk.setFinalStop(0, 13);
        DfxDrawMonitor(p, QRectF(6.5, 5.5, 9, 7), desk);
        break;
    }
    case 2:
        DfxDrawMonitor(p, QRectF(1.5, 1.5, 13, 10), blank);
        break;
    // Given the guard above, only index 3 reaches here.
    default:
        DfxDrawMonitor(p, QRectF(1.5, 1.5, 13, 10), blank);
        DrawFailureMark(p);
        break;
    }
    return image;
}

QIcon DfxMachineImage(int index) {
    // Without an application there is no owner for the holder, so a null icon is returned.
    if (index < 0 || index >= kDfxMachineImageCount || qApp == nullptr) {
        return {};
    }
    // Owned by the application, so that the pixmaps go with it.
    static QPointer<TImageHolder> holder;
    // The QPointer turns null when the application destroys the holder, so a later call under a
    // new application builds the icons again.
    if (holder == nullptr) {
        holder = new TImageHolder(qApp);
        for (int i = 0; i < kDfxMachineImageCount; ++i) {
            holder->Icons[static_cast<std::size_t>(i)] =
                DfxIconAtScales([i](int scale) { return DfxDrawMachineImage(i, scale); });
        }
    }
    return holder->Icons[static_cast<std::size_t>(index)];
}

QIcon DfxIconAtScales(const std::function<QImage(int scale)>& draw) {
    QIcon icon;
    for (int scale = 1; scale <= 2; ++scale) {
        QPixmap pixmap = QPixmap::fromImage(draw(scale));
        // The device pixel ratio keeps the scale-2 pixmap's logical size at 16, so QIcon picks it
        // on screens scaled by 2.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}
