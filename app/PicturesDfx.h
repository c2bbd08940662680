// The product picture (the about box, the splash, the window icon) and the
// splash picture, drawn here at the size and pixel ratio they are shown at.
#pragma once

#include <QPixmap>

// A quill over a gold star on a blue tile, `size` pixels square on the screen.
QPixmap DfxProductPicture(int size, qreal devicePixelRatio);
// The picture shown while the program starts: product, name and purpose.
QPixmap DfxSplashPicture(qreal devicePixelRatio);
