// The about box: the product picture, the maker, and how to reach the maker:
// web links open the browser, e-mail links the mail program with a subject line.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFrmAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrmAbout)

public:
    explicit TFrmAbout(QWidget* owner = nullptr);
    ~TFrmAbout() override;

    QLabel* imgProduct;
    QLabel* lblProduct;
    QLabel* lblNotice;
    QLabel* lblCompanyPage;
    QLabel* lblWebSite;
    QLabel* lblSupportEmail;
    QLabel* lblGeneralEmail;
    QLabel* lblPhones;
    QPushButton* btOK;

protected:
    void showEvent(QShowEvent* event) override;
};

// The address a link of the about box opens: web addresses as they stand, e-mail
// addresses as mailto: with the subject "Tarvel Quillmark 1.0 (Support Email)" or
// "(General Email)".
std::string DfxAboutLinkAddress(const std::string& link);
