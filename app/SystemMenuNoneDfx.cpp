// Platforms whose windows have no system menu a program can add to.
#include "SystemMenuDfx.h"

bool DfxAddStayOnTopSystemItem(QWidget*) {
    return false;
}

void DfxCheckStayOnTopSystemItem(QWidget*, bool) {}

bool DfxIsStayOnTopSystemCommand(const QByteArray&, const void*) {
    return false;
}
