#include "RyDialogBase.h"

#include "RyProductInfo.h"
#include "RyWindowDecoration.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

namespace {
// Every live dialog, and those inside exec(), outermost first. Dialogs live on the UI thread only.
QList<RyDialogBase*>& liveDialogs()
{
    static QList<RyDialogBase*> dialogs;
    return dialogs;
}

QList<RyDialogBase*>& execDialogs()
{
    static QList<RyDialogBase*> dialogs;
    return dialogs;
}

// Holds a dialog in the exec list for one exec() call. Removal goes by pointer value, so a dialog
// deleted inside its own exec() (its destructor already took it out) is never touched.
class ExecScope {
public:
    explicit ExecScope(RyDialogBase* dialog)
        : m_dialog(dialog)
    {
        execDialogs().append(dialog);
    }
    ~ExecScope() { execDialogs().removeOne(m_dialog); }
    ExecScope(const ExecScope&) = delete;
    ExecScope& operator=(const ExecScope&) = delete;

private:
    RyDialogBase* m_dialog;
};
} // namespace

RyDialogBase::RyDialogBase(QWidget* parent, Qt::WindowFlags flags, bool staysOnTop)
    : QDialog(parent,
        RyWindowDecoration::withWindowType(
            flags | (staysOnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()), Qt::Dialog))
{
    setWindowTitle(RyProductInfo::productName());
    liveDialogs().append(this);
}

RyDialogBase::~RyDialogBase()
{
    liveDialogs().removeOne(this);
    execDialogs().removeOne(this);
}

void RyDialogBase::setWindowFlags(Qt::WindowFlags flags)
{
    QDialog::setWindowFlags(RyWindowDecoration::withWindowType(flags, Qt::Dialog));
}

void RyDialogBase::postCreateDerivedDialog(bool withTitleBar, bool withMinimizeButton, QMenuBar* menuBar)
{
    const Qt::WindowFlags flags = RyWindowDecoration::decorated(windowFlags(), withTitleBar, withMinimizeButton);
    if (flags != windowFlags())
        QDialog::setWindowFlags(flags);
    if (menuBar && layout())
        layout()->setMenuBar(menuBar);
    if (windowTitle().isEmpty())
        setWindowTitle(RyProductInfo::productName());
    ensurePolished();
}

void RyDialogBase::adjuestDlgSizeAndShow(QWidget* reference)
{
    adjustSize();
    QRect area;
    if (reference)
        area = reference->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect placed = frameGeometry();
        placed.moveCenter(area.center());
        move(placed.topLeft());
    }
    show();
}

QList<RyDialogBase*> RyDialogBase::getAllExecDialogs()
{
    return execDialogs();
}

int RyDialogBase::getPopupDialogCount()
{
    int count = 0;
    for (RyDialogBase* dialog : liveDialogs()) {
        if ((dialog->isVisible() && dialog->isModal()) || execDialogs().contains(dialog))
            ++count;
    }
    return count;
}

void RyDialogBase::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
}

int RyDialogBase::exec()
{
    ExecScope scope(this);
    // Like QDialog::exec(), survive the dialog being deleted while it is up.
    const QPointer<RyDialogBase> alive(this);
    if (const std::optional<RyModalAnswer> answer = RyModalAnswerer::answer(modalRequest()))
        return alive ? applyModalAnswer(*answer) : int(QDialog::Rejected);
    return QDialog::exec();
}

RyModalRequest RyDialogBase::modalRequest() const
{
    RyModalRequest request;
    request.kind = RyModalRequest::Dialog;
    request.dialogClass = QString::fromLatin1(metaObject()->className());
    request.title = windowTitle();
    request.dialog = const_cast<RyDialogBase*>(this);
    return request;
}

int RyDialogBase::applyModalAnswer(const RyModalAnswer& answer)
{
    // An answered OK confirms as the dialog's own OK does, so what accept() stores is stored.
    if (answer.result == QDialog::Accepted)
        accept();
    else
        done(answer.result);
    return answer.result;
}
