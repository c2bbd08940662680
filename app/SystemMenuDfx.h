// The item "Always on &top" in the window's system menu, where the platform
// lets a program add one (Windows, through the native window handle).
// Elsewhere the "&Options" menu's item of the same name stands alone.
#pragma once

#include <QByteArray>

class QWidget;

// Adds a separator and the item after the menu's own items; false where the
// platform has no such menu.
bool DfxAddStayOnTopSystemItem(QWidget* window);
void DfxCheckStayOnTopSystemItem(QWidget* window, bool checked);
// Whether a native message of the window is the choice of that item.
bool DfxIsStayOnTopSystemCommand(const QByteArray& eventType, const void* message);
