// Windows: the item goes into the window's system menu, and its choice comes
// back as WM_SYSCOMMAND with the item's own command number.
#include "SystemMenuDfx.h"

#include <QWidget>

#include <windows.h>

namespace {

// A system command of the program's own: below 0xF000 and a multiple of 16,
// since Windows uses the lowest four bits itself.
constexpr UINT kStayOnTopCommand = 0x0110;

HMENU SystemMenu(QWidget* window) {
    return GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE);
}

} // namespace

bool DfxAddStayOnTopSystemItem(QWidget* window) {
    HMENU menu = SystemMenu(window);
    if (menu == nullptr) {
        return false;
    }
    return AppendMenuA(menu, MF_SEPARATOR, 0, nullptr) != FALSE &&
           AppendMenuA(menu, MF_STRING, kStayOnTopCommand, "Always on &top") != FALSE;
}

void DfxCheckStayOnTopSystemItem(QWidget* window, bool checked) {
    if (HMENU menu = SystemMenu(window)) {
        CheckMenuItem(menu, kStayOnTopCommand,
                      MF_BYCOMMAND | static_cast<UINT>(checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

bool DfxIsStayOnTopSystemCommand(const QByteArray& eventType, const void* message) {
    if (eventType != "windows_generic_MSG") {
        return false;
    }
    const MSG* msg = static_cast<const MSG*>(message);
    return msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == kStayOnTopCommand;
}
