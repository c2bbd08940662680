// The 16x16 images of the machine tree, the machine queue and the main window,
// drawn here so that they look the same everywhere: 0 a globe (network
// provider), 1 two computers (domain or workgroup), 2 an empty screen frame (a
// machine), 3 the same frame with a red disc and a white cross (a machine whose
// last action failed).
#pragma once

#include <QIcon>
#include <QImage>

#include <functional>

class QBrush;
class QPainter;
class QRectF;

constexpr int kDfxMachineImageCount = 4;
constexpr int kDfxMachineImageSize = 16;

// The picture at `index`, `scale` times 16 pixels wide; a null image outside 0..3.
QImage DfxDrawMachineImage(int index, int scale = 1);
// The shared icon at `index`, made once per application; a null icon outside 0..3.
QIcon DfxMachineImage(int index);

// The parts the images are drawn from, for other pictures of the program: a
// monitor whose outer frame spans `frame` (bezel, screen, neck and foot), and a
// globe filling the 16x16 square at the origin.
void DfxDrawMonitor(QPainter& p, const QRectF& frame, const QBrush& screen);
void DfxDrawGlobe(QPainter& p);
// An icon holding `draw(scale)` at scales 1 and 2, so that it stays sharp on a
// screen scaled by 2.
QIcon DfxIconAtScales(const std::function<QImage(int scale)>& draw);
