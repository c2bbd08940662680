// The application object and its default handler: an exception that escapes a
// command is shown in an error box, and the program goes on.
#pragma once

#include <QApplication>

#include <exception>

// Shows the exception's message in an error box ("Out of memory" for a failed
// allocation); the same for every command and event of the program.
void DfxShowException(const std::exception_ptr& failure);

class TDfxApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxApplication)

public:
    TDfxApplication(int& argc, char** argv);
    ~TDfxApplication() override;

    // Every event passes here: what a handler throws ends that handler only.
    bool notify(QObject* receiver, QEvent* event) override;
};
