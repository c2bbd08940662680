/*
 * Builds the about dialog: a fixed-size white dialog with the product picture, the product name, a
 * notice, and a grid of contact rows. Link labels never open their href themselves; each
 * activation goes through DfxAboutLinkAddress, which turns the two e-mail constants into mailto
 * addresses with a subject and passes any other link unchanged, and then on to DfxOpenAddress.
 * Each time the dialog is shown it recentres itself on its screen and gives the OK button focus.
 */
#include "MachineAbout.h"

#include "ContactDfx.h"
#include "PicturesDfx.h"

#include "controls/QtTextDfx.h"
#include "controls/ShellOpenDfx.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <string>

namespace {

// Makes a label with one anchor whose href is the raw link and whose visible text is `text`, both
// HTML-escaped so a character such as & or < in a constant cannot break the markup; rich text is
// set explicitly so the anchor renders instead of showing as source.
QLabel* LinkLabel(QWidget* parent, const char* name, const std::string& link,
                  const std::string& text) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setText("<a href=\"" + ToQt(link).toHtmlEscaped() + "\">" + ToQt(text).toHtmlEscaped() +
                   "</a>");
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false); // through the shell, as every address of the program
    // The handler is parented to the label, so the connection ends with it; the href goes back to
    // std::string so DfxAboutLinkAddress can compare it with the e-mail constants.
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& href) {
        DfxOpenAddress(DfxAboutLinkAddress(FromQt(href)));
    });
    return label;
}

// A grey caption for the left column of the contact grid.
QLabel* Caption(QWidget* parent, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: #505050");
    return label;
}

} // namespace

// Only an exact match on one of the two e-mail constants is rewritten; an e-mail address differing
// only in letter case, or any web address, comes back unchanged.
std::string DfxAboutLinkAddress(const std::string& link) {
    if (link == kDfxSupportEmail) {
        return DfxMailToAddress(link, std::string(kDfxProductName) + " (Support Email)");
    }
    if (link == kDfxGeneralEmail) {
        return DfxMailToAddress(link, std::string(kDfxProductName) + " (General Email)");
    }
    return link;
}

TFrmAbout::TFrmAbout(QWidget* owner) : QDialog(owner) {
    setObjectName("FrmAbout");
    setWindowTitle("About");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Without autoFillBackground the white Window colour of the palette would not be painted.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    imgProduct = new QLabel(this);
    imgProduct->setObjectName("imgProduct");
    // Drawn for the dialog's pixel ratio: at ratio 2 the 72-pixel picture is a 144 by 144 pixmap,
    // so it stays sharp.
    imgProduct->setPixmap(DfxProductPicture(72, devicePixelRatioF()));
    lblProduct = new QLabel(QString(kDfxProductName) + " (NT/W2K/XP)", this);
    lblProduct->setObjectName("lblProduct");
    QFont big = lblProduct->font();
    // The name is 1.4 times the default size and bold; a 9-point font becomes 12.6 points.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblProduct->setFont(big);
    lblNotice = new QLabel(QString("Quillmark is made by ") + kDfxMakerName +
                               ". Back up, restore, copy and clear the Internet Explorer "
                               "Favorites of the machines of a Windows network.",
                           this);
    lblNotice->setObjectName("lblNotice");
    lblNotice->setWordWrap(true);
    lblCompanyPage = LinkLabel(this, "lblCompanyPage", kDfxCompanyPage, kDfxMakerName);
    lblWebSite = LinkLabel(this, "lblWebSite", kDfxWebSite, "www.tarvel.example");
    lblSupportEmail = LinkLabel(this, "lblSupportEmail", kDfxSupportEmail, kDfxSupportEmail);
    lblGeneralEmail = LinkLabel(this, "lblGeneralEmail", kDfxGeneralEmail, kDfxGeneralEmail);
    lblPhones = new QLabel(this);
    lblPhones->setObjectName("lblPhones");
    // Phone numbers are selectable plain text so they can be copied; they are not links.
    lblPhones->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblPhones->setText(QString("Support: ") + kDfxSupportPhone +
                       "\nQuestions: " + kDfxQuestionsPhone + "\nFax: " + kDfxFaxNumber);
    btOK = new QPushButton("&OK", this);
    btOK->setObjectName("btOK");
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* contacts = new QGridLayout;
    contacts->setHorizontalSpacing(12);
    contacts->addWidget(Caption(this, "Company:"), 0, 0);
    contacts->addWidget(lblCompanyPage, 0, 1);
    contacts->addWidget(Caption(this, "Web site:"), 1, 0);
    contacts->addWidget(lblWebSite, 1, 1);
    contacts->addWidget(Caption(this, "Support e-mail:"), 2, 0);
    contacts->addWidget(lblSupportEmail, 2, 1);
    contacts->addWidget(Caption(this, "General e-mail:"), 3, 0);
    contacts->addWidget(lblGeneralEmail, 3, 1);
    // Top-aligned because lblPhones spans three lines.
    contacts->addWidget(Caption(this, "Telephone:"), 4, 0, Qt::AlignTop);
    contacts->addWidget(lblPhones, 4, 1);
    contacts->setColumnStretch(1, 1);

    auto* text = new QVBoxLayout;
    text->addWidget(lblProduct);
    text->addWidget(lblNotice);
    text->addSpacing(10);
    text->addLayout(contacts);
    auto* top = new QHBoxLayout;
    top->addWidget(imgProduct, 0, Qt::AlignTop);
    top->addSpacing(10);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Gives the word-wrapped notice a floor width, so the fixed-size layout does not squeeze it
    // into a tall narrow column.
    lblNotice->setMinimumWidth(330);
    // Fixes the dialog at the layout's size hint; together with the fixed-size window hint the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TFrmAbout::~TFrmAbout() = default;

void TFrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that opened it.
    if (const QScreen* screen = this->screen()) {
        // Runs after the base showEvent, when the size is known: on an available area of 1920 by
        // 1040 at the origin, a 400 by 300 dialog has rect centre (199, 149) and moves to (761,
        // 371).
        move(screen->availableGeometry().center() - rect().center());
    }
    // Focus goes to OK on every show, so Enter or Space closes the box.
    btOK->setFocus();
}
