// The 32x32 images of the main window's toolbar, drawn here so that they need
// no icon theme and stay sharp on a screen scaled by 2.
#pragma once

#include <QIcon>
#include <QImage>

enum class TToolbarImage {
    OpenEnum,
    SaveEnum,
    EnumerateLan,
    AddMachines,
    StartProcess,
    StopProcess,
    Settings,
    Help,
};
constexpr int kDfxToolbarImageCount = 8;
constexpr int kDfxToolbarImageSize = 32;

// The picture, `scale` times 32 pixels wide.
QImage DfxDrawToolbarImage(TToolbarImage image, int scale = 1);
// The icon with a picture for scale 1 and one for scale 2.
QIcon DfxToolbarIcon(TToolbarImage image);
