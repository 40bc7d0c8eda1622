/*
 * Holds a recording's low-disk wait in a nested dialog loop and lets the user move the temporary
 * folder. Choosing a folder accepts the dialog, which makes waitForSpace ask again whether the
 * space suffices.
 */
#include "DlgRecingSizetip.h"

#include "RecordParameter.h"
#include "RyProductInfo.h"
#include "ScreenRecorder.h"
#include "foundation/StatusItem.h"
#include "foundation/Utils.h"
#include "ui_DlgRecingSizetip.h"

#include <QPointer>

DlgRecingSizetip::DlgRecingSizetip(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::DlgRecingSizetip>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setWindowTitle(RyProductInfo::productName());
    connect(m_ui->btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnSelectPath, &QAbstractButton::clicked, this, &DlgRecingSizetip::onToSelectPath);
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgRecingSizetip::~DlgRecingSizetip() = default;

bool DlgRecingSizetip::waitForSpace(QWidget* parent, const std::function<bool()>& enoughSpace)
{
    // exec() runs an event loop in which the parent, and the tip as its child, can be deleted.
    // Both are therefore watched and tested after each round.
    QPointer<QWidget> owner(parent);
    QPointer<DlgRecingSizetip> tip = new DlgRecingSizetip(parent);
    {
        const StatusMenuLock menuOff;
        tip->setWindowModality(Qt::WindowModal);
        tip->show();
        while (RecordParameter::instance()->m_bRecording) {
            const int result = tip->exec();
            // The pointers are tested first, so enoughSpace() is not called once its owner is
            // gone.
            if (!owner || !tip || result != QDialog::Accepted || enoughSpace())
                break;
        }
    }
    if (!owner)
        return false;
    delete tip.data();
    return true;
}

void DlgRecingSizetip::onToSelectPath()
{
    ScreenRecorder* recorder = ScreenRecorder::instance();
    // The recording in progress must still be found at its old place when it stops. Only the
    // first change pins it: after it the temporary path names the new folder, not the file.
    if (recorder->getNoChangeTmpFilePath() == recorder->getTmpFilePath())
        recorder->setNoChangeTmpFilePath(recorder->getTmpFilePath());
    QString folder = recorder->getTmpFilePath();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    Utils::showNativeFileDialogGetDir(folder, tr("Select Temporary Folder"), this);
    // An empty folder means none was chosen: without accept() the tip stays open and the old
    // folder remains in use.
    if (folder.isEmpty())
        return;
    recorder->setTmpFilePath(folder);
    accept();
}
