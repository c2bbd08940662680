#include "ApplicationDfx.h"

#include "controls/DialogsDFX.h"

#include <new>
#include <stdexcept>

void DfxShowException(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        DfxShowMessage(TMsgDlgType::mtError, "Out of memory");
    } catch (const std::exception& e) {
        DfxShowMessage(TMsgDlgType::mtError, e.what());
    } catch (...) {
        DfxShowMessage(TMsgDlgType::mtError, "An unknown error has occurred.");
    }
}

TDfxApplication::TDfxApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TDfxApplication::~TDfxApplication() = default;

bool TDfxApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        try {
            DfxShowException(std::current_exception());
        } catch (...) {
            // Not even the error box could be shown; the program still goes on.
        }
        return false;
    }
}
