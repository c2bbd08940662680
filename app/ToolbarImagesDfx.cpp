/*
 * Paints each toolbar picture with QPainter onto a transparent premultiplied-ARGB image. The
 * painting works in a 32-unit square that DfxDrawToolbarImage scales up to the pixel size asked
 * for. Each private drawer sets its own pen and brush before every shape, so no picture depends on
 * what the last shape left in the painter. DrawDisc gives the round buttons a shared lit face. The
 * network and add-machines pictures reuse the monitor and globe drawers of the machine-images
 * module. DfxToolbarIcon passes DfxIconAtScales a lambda that draws the chosen picture at whatever
 * scale it is given.
 */
#include "ToolbarImagesDfx.h"

#include "controls/MachineImagesDfx.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Only the gear's edge uses this colour.
const QColor kOutline(60, 60, 60);

// A round button face of `colour`, lit from the upper left.
void DrawDisc(QPainter& p, const QColor& colour) {
    // The centre (12, 10) sits up and to the left of the disc centre (16, 16), so the light stop
    // lands there; the far rim near (29, 29) is about 25.5 units away, beyond radius 20, so it
    // takes the darker end colour.
    QRadialGradient face(QPointF(12, 10), 20);
    face.setColorAt(0, colour.lighter(150));
    face.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(160), 1.2));
    p.setBrush(face);
    // A width of 26 from 3 leaves a 3-unit margin on each side of the 32-unit square.
    p.drawEllipse(QRectF(3, 3, 26, 26));
}

void DrawOpenFolder(QPainter& p) {
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(11, 8);
    back.lineTo(13.5, 10.5);
    back.lineTo(26, 10.5);
    back.lineTo(26, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(222, 170, 50));
    p.drawPath(back);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 5, 15, 16));
    p.setPen(QPen(QColor(120, 160, 220), 1));
    // Lines are drawn at y 9, 12 and 15; the flap drawn next starts at y 15, so it hides the third
    // line and the sheet's lower part.
    for (qreal y = 9; y < 18; y += 3) {
        p.drawLine(QPointF(9.5, y), QPointF(19.5, y));
    }
    QPainterPath flap;
    flap.moveTo(7, 15);
    flap.lineTo(30, 15);
    flap.lineTo(26, 27);
    flap.lineTo(3, 27);
    flap.closeSubpath();
    QLinearGradient light(0, 15, 0, 27);
    light.setColorAt(0, QColor(255, 224, 120));
    light.setColorAt(1, QColor(236, 184, 60));
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(light);
    p.drawPath(flap);
}

void DrawDisk(QPainter& p) {
    QLinearGradient body(0, 4, 0, 28);
    body.setColorAt(0, QColor(70, 120, 210));
    body.setColorAt(1, QColor(30, 70, 160));
    p.setPen(QPen(QColor(20, 40, 100), 1));
    p.setBrush(body);
    QPainterPath outline;
    // Half-unit coordinates put the 1-unit strokes on pixel centres at scale 1, which keeps them
    // sharp; the step from (24, 4.5) to (27.5, 8) cuts off the upper right corner.
    outline.moveTo(4.5, 4.5);
    outline.lineTo(24, 4.5);
    outline.lineTo(27.5, 8);
    outline.lineTo(27.5, 27.5);
    outline.lineTo(4.5, 27.5);
    outline.closeSubpath();
    p.drawPath(outline);
    p.setBrush(QColor(210, 214, 222)); // the shutter
    p.setPen(QPen(QColor(110, 110, 120), 1));
    p.drawRect(QRectF(9.5, 4.5, 13, 9));
    p.setBrush(QColor(60, 60, 70));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(17, 6, 3.5, 6));
    p.setBrush(Qt::white); // the label
    p.setPen(QPen(QColor(20, 40, 100), 1));
    p.drawRect(QRectF(8.5, 17, 15, 10.5));
    p.setPen(QPen(QColor(200, 60, 60), 1));
    p.drawLine(QPointF(10.5, 20), QPointF(21.5, 20));
    p.setPen(QPen(QColor(150, 150, 160), 1));
    p.drawLine(QPointF(10.5, 23), QPointF(21.5, 23));
}

void DrawMonitorWithBlueScreen(QPainter& p, const QRectF& frame) {
    // The gradient is tied to the frame's top and bottom, so the screen shades the same way
    // wherever and at whatever size the monitor is drawn.
    QLinearGradient screen(frame.topLeft(), frame.bottomLeft());
    screen.setColorAt(0, QColor(90, 150, 235));
    screen.setColorAt(1, QColor(25, 70, 160));
    DfxDrawMonitor(p, frame, screen);
}

void DrawNetwork(QPainter& p) {
    // save and restore confine the shift and the 1.3 scale to the globe; without restore, the
    // monitor would be drawn enlarged and offset as well.
    p.save();
    p.translate(1, 1);
    p.scale(1.3, 1.3); // the globe of the tree, larger
    DfxDrawGlobe(p);
    p.restore();
    DrawMonitorWithBlueScreen(p, QRectF(14.5, 13.5, 15, 11.5));
}

void DrawAddMachines(QPainter& p) {
    DrawMonitorWithBlueScreen(p, QRectF(2.5, 3.5, 22, 16));
    // The badge is drawn second, so it covers the monitor's lower right corner; its centre is
    // (23.5, 22.5).
    const QRectF disc(17, 16, 13, 13);
    p.setPen(QPen(QColor(20, 100, 30), 1));
    p.setBrush(QColor(46, 160, 60));
    p.drawEllipse(disc);
    // Flat caps end each 8-unit bar exactly 4 units from the centre, which keeps the plus inside
    // the disc.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::FlatCap));
    const QPointF c = disc.center();
    p.drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
    p.drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
}

void DrawStart(QPainter& p) {
    DrawDisc(p, QColor(40, 160, 50));
    QPainterPath play;
    play.moveTo(12.5, 9.5);
    play.lineTo(23, 16);
    play.lineTo(12.5, 22.5);
    play.closeSubpath();
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(play);
}

void DrawStop(QPainter& p) {
    DrawDisc(p, QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(11, 11, 10, 10), 1.2, 1.2);
}

void DrawGear(QPainter& p) {
    const QPointF c(16, 16);
    QPainterPath gear;
    const int teeth = 8;
    // The loop draws 16 segments of pi/8 (22.5 degrees) that alternate between radius 13.5 and
    // radius 10. Segment 0 spans -11.25 to 11.25 degrees, so a tooth is centred on the positive
    // x-axis. lineTo(from) adds the radial step from the previous segment's radius.
    for (int i = 0; i < teeth * 2; ++i) {
        // Each tooth is a step out to the outer radius and back.
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const double r = i % 2 == 0 ? 13.5 : 10;
        const QPointF from = c + QPointF(r * std::cos(a0), r * std::sin(a0));
        const QPointF to = c + QPointF(r * std::cos(a1), r * std::sin(a1));
        if (i == 0) {
            gear.moveTo(from);
        } else {
            gear.lineTo(from);
        }
        gear.lineTo(to);
    }
    // Closing joins the last segment's end, at radius 10, to the first start point at radius 13.5
    // and the same angle, which makes the final radial step.
    gear.closeSubpath();
    gear.addEllipse(c, 4.5, 4.5); // the hole, left open by the odd-even fill
    QLinearGradient metal(0, 3, 0, 29);
    metal.setColorAt(0, QColor(200, 205, 212));
    metal.setColorAt(1, QColor(110, 116, 126));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(metal);
    p.drawPath(gear);
}

void DrawHelp(QPainter& p) {
    DrawDisc(p, QColor(40, 100, 210));
    QPainterPath mark;
    mark.moveTo(11.5, 12.5);
    mark.cubicTo(11.5, 6.5, 20.5, 6.5, 20.5, 12.5);
    mark.cubicTo(20.5, 16, 16, 16, 16, 19.5);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 24), 2, 2);
}

} // namespace

QImage DfxDrawToolbarImage(TToolbarImage image, int scale) {
    // Scale 2 gives 64 by 64 pixels.
    QImage picture(kDfxToolbarImageSize * scale, kDfxToolbarImageSize * scale,
                   QImage::Format_ARGB32_Premultiplied);
    // A newly constructed QImage's pixels are uninitialised, so this fill is what makes the
    // corners transparent.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale); // drawn in 32-pixel units at any size
    // There is no default case: a value outside the eight cases leaves the image fully
    // transparent.
    switch (image) {
    case TToolbarImage::OpenEnum:
        DrawOpenFolder(p);
        break;
    case TToolbarImage::SaveEnum:
        DrawDisk(p);
        break;
    case TToolbarImage::EnumerateLan:
        DrawNetwork(p);
        break;
    case TToolbarImage::AddMachines:
        DrawAddMachines(p);
        break;
    case TToolbarImage::StartProcess:
        DrawStart(p);
        break;
    case TToolbarImage::StopProcess:
        DrawStop(p);
        break;
    case TToolbarImage::Settings:
        DrawGear(p);
        break;
    case TToolbarImage::Help:
        DrawHelp(p);
        break;
    }
    return picture;
}

QIcon DfxToolbarIcon(TToolbarImage image) {
    return DfxIconAtScales([image](int scale) { return DfxDrawToolbarImage(image, scale); });
}
