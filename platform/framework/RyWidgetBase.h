#pragma once

#include <QWidget>

class QMenuBar;

// The base of the program's plain top-level widgets: the same construction protocol as
// RyDialogBase, ending with postCreateDerivedWidget().
class RyWidgetBase : public QWidget {
    Q_OBJECT
public:
    explicit RyWidgetBase(
        QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(), bool staysOnTop = false);

    // Flags without a window type make the widget a top-level window (a hint alone would otherwise
    // be taken for a child widget's flags).
    void setWindowFlags(Qt::WindowFlags flags);

    // As RyDialogBase::postCreateDerivedDialog.
    void postCreateDerivedWidget(bool withTitleBar, bool withMinimizeButton, QMenuBar* menuBar);
};
