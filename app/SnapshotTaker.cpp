/*
 * Runs a screenshot from opening the dialog to filing its picture. The dialog's signals drive the
 * work: a pin request puts the image in a window of its own, and a save request loops over a
 * native file dialog until the temporary file has been moved or dropped. The finished signal goes
 * out when the dialog closes or the save dialog has a usable answer, while m_dialog stays set
 * until forget() is called.
 */
#include "SnapshotTaker.h"

#include "capture/DlgSnapshot.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "foundation/widgets/DlgPaintToScreen.h"
#include "platform/framework/RyFileUtils.h"
#include "platform/logging/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <utility>

namespace {
// The panel's log lines keep the panel's tag.
const char* const kTag = "MainWindow";
} // namespace

SnapshotTaker::SnapshotTaker(QObject* parent)
    : QObject(parent)
{
}

SnapshotTaker::~SnapshotTaker()
{
    // The dialog has no parent to delete it. After forget() the pointer is null and this does
    // nothing.
    delete m_dialog;
}

void SnapshotTaker::open()
{
    m_dialog = new DlgSnapshot(nullptr, false);
    connect(m_dialog, &QDialog::finished, this, &SnapshotTaker::finished);
    connect(m_dialog, &DlgSnapshot::paintToScreen, this, &SnapshotTaker::onPaintToScreen);
    connect(m_dialog, &DlgSnapshot::pictureSave, this, &SnapshotTaker::onSaveSnapPic);
    // Leaves the dialog with a native window, but hidden, when the capture begins.
    m_dialog->show();
    m_dialog->hide();
    m_dialog->createImageCapture();
}

void SnapshotTaker::forget()
{
    // Called from the dialog's own signals: it goes once they have returned, and only once.
    if (m_dialog)
        std::exchange(m_dialog, nullptr)->deleteLater();
}

void SnapshotTaker::onPaintToScreen(const QImage& img)
{
    auto* pinned = new DlgPaintToScreen(nullptr);
    pinned->setImg(img);
    // The pinned window has no parent and can outlive the screenshot dialog, so closing it must
    // also free it.
    connect(pinned, &QDialog::finished, pinned, &QObject::deleteLater);
    pinned->show();
}

void SnapshotTaker::onSaveSnapPic(const QString& filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    for (;;) {
        Log(kTag, 1, "show save dialog");
        QString chosen = Utils::getSnapshotPath();
        Utils::showNativeFileDialogSaveFile(
            chosen, name, tr("Save as..."), tr("png*jpg*jpeg*bmp*gif*tiff*png*jpeg*bmp*gif*tiff"));
        const bool cancelled = chosen.isEmpty() || chosen == QLatin1String(".");
        const QString folder = QFileInfo(chosen).absolutePath();
        if (!cancelled && !RyFileUtils::isFolderPathWritable(folder)) {
            Utils::showMacWindowMessage(MsgType_Info, nullptr,
                tr("\"%1\" is not writable, please select another one.").arg(folder), MsgButton_Ok);
            continue;
        }
        emit finished();
        if (cancelled) {
            // Nothing was kept: the picture in the temporary folder would only take up space.
            QFile::remove(filePath);
            return;
        }
        if (!OSServiceUtils::moveFile(filePath, chosen)) {
            Utils::showMacWindowMessage(MsgType_Info, nullptr,
                tr("File exported to \"%1\" failed! Please select another one.").arg(folder), MsgButton_Ok);
            continue;
        }
        // Read at the new place, since the move has taken the file away from filePath. A picture
        // of 1920 by 1080 is listed as "1920*1080".
        const QSize size = QImageReader(chosen).size();
        // Stored after the move has succeeded, so a folder that failed is not remembered.
        Utils::setSnapshotPath(folder);
        SignalsTransfer::instance()->addHistoryFile(chosen, HistoryFileType_Image,
            QString::asprintf("%d*%d", size.width(), size.height()), QString(),
            Utils::getSizeText(QFileInfo(chosen).size()));
        return;
    }
}
