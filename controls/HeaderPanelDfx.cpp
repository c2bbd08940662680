/*
 * Builds a label with a filled dark-blue background, white bold text and margins of 8 by 4. The
 * given parent becomes its Qt parent.
 */
#include "HeaderPanelDfx.h"

#include <QLabel>

QLabel* DfxNewHeaderPanel(const QString& text, QWidget* parent) {
    auto* header = new QLabel(text, parent);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 160));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(8, 4, 8, 4);
    return header;
}
