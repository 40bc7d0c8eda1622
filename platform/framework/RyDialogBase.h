#pragma once

#include "RyModalAnswerer.h"

#include <QDialog>
#include <QList>

class QMenuBar;

// The base of the program's dialogs. A derived constructor passes the parent, window flags and the
// stay-on-top flag, builds its form and ends with postCreateDerivedDialog(). exec() runs the dialog
// modally, or lets the modal answerer (tests) answer it. The base keeps a registry of its dialogs so
// that callers can hold back actions while one is up.
class RyDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit RyDialogBase(
        QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(), bool staysOnTop = false);
    ~RyDialogBase() override;

    // Hides QWidget::setWindowFlags: flags without a window type keep the dialog a dialog.
    void setWindowFlags(Qt::WindowFlags flags);

    // Finishes a derived dialog's construction: without a title bar the window is frameless; with
    // a minimise button that hint is added; a menu bar goes on top of the dialog's layout; an
    // empty window title becomes the product name; the skin's properties are applied (polish).
    void postCreateDerivedDialog(bool withTitleBar, bool withMinimizeButton, QMenuBar* menuBar);

    // Fits the dialog to its contents, centres it on the window that holds reference (on the
    // screen when null) and shows it.
    void adjuestDlgSizeAndShow(QWidget* reference);
    // Shows the dialog application-modal, for a caller that shows it before exec(): modality takes
    // effect only at show, so exec() on a dialog already shown would leave it modeless.
    void showModal();

    // Dialogs now inside exec(), outermost first.
    static QList<RyDialogBase*> getAllExecDialogs();
    // Modal dialogs now open: shown modally or inside exec(). A modeless window (an overlay, a
    // pinned picture) holds nothing back.
    static int getPopupDialogCount();

public slots:
    int exec() override;

protected:
    // How this dialog describes itself to the modal answerer; derived dialogs add their texts.
    virtual RyModalRequest modalRequest() const;
    // Closes the dialog with the answer, as the user's choice would; returns exec()'s result.
    virtual int applyModalAnswer(const RyModalAnswer& answer);
};
