// "Tip of the Day": a random tip at each showing and on each "&Next tip", the
// tips seen before on "&Previous tip", and the check box that decides whether
// the dialog shows when the program starts.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

// A number from 0 to count - 1; tests set their own.
using TDfxRandom = std::function<int(int count)>;

class TFrmTipOfDay final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrmTipOfDay)

public:
    explicit TFrmTipOfDay(QWidget* owner = nullptr);
    ~TFrmTipOfDay() override;

    // The check box "&Show this dialog box next time", set without storing it.
    void SetShowAtStart(bool show);
    bool ShowAtStart() const;
    // The index in DfxTips() of the tip shown.
    int CurrentTip() const { return FHistory.empty() ? -1 : FHistory[FShown]; }

    static void SetRandom(TDfxRandom random); // nullptr: a random device

    QLabel* lblHeading;
    QLabel* lblTip;
    QCheckBox* cbShowNextTime;
    QPushButton* btPreviousTip;
    QPushButton* btNextTip;
    QPushButton* btClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btNextTipClick();
    void btPreviousTipClick();
    void Show(std::size_t position);

    std::vector<int> FHistory; // the tips shown since the dialog opened
    std::size_t FShown = 0;    // the position in FHistory of the tip shown
};
