// The program's blue header panels with white bold text ("Settings Form",
// "Available Machines", "Machines Queue").
#pragma once

class QLabel;
class QString;
class QWidget;

QLabel* DfxNewHeaderPanel(const QString& text, QWidget* parent);
