/*
 * Edits the camera and the overlay position held in RecordParameter, and takes photos. initCamera
 * loads the stored values into the lists; nothing is written back until accept calls storeChoices,
 * except that a stored camera index past the end of the list is reset to 0. Cancel goes through
 * closeEvent, which asks when choicesChanged sees a difference, while OK calls accept directly.
 * Picking another camera here does not open it.
 */
#include "DlgWebcamOptions.h"

#include "CameraManager.h"
#include "RyMessageBox.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "foundation/widgets/DlgPaintToScreen.h"
#include "recorder/RecordParameter.h"
#include "ui_DlgWebcamOptions.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

namespace {
// The engine's resolution presets are numbered 0 to 10.
const int kPresetCount = 11;
} // namespace

DlgWebcamOptions::DlgWebcamOptions(QWidget* parent)
    : RyDialogBase(parent)
    , m_ui(std::make_unique<Ui::DlgWebcamOptions>())
    , m_photoName(QStringLiteral("Snapshot_"))
{
    m_ui->setupUi(this);
    setWindowTitle(tr("Webcam"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    // Runs before the connects, so filling the list does not call onChangeDevice; showEvent does
    // that when the dialog appears.
    initCamera();
    connect(m_ui->cmbWebcam, qOverload<int>(&QComboBox::currentIndexChanged), this, &DlgWebcamOptions::onChangeDevice);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &DlgWebcamOptions::accept);
    connect(m_ui->btnTakePhoto, &QPushButton::clicked, this, &DlgWebcamOptions::onSnapshot);
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
    // The popup of a list is a window of its own, so the dialog's level does not reach it.
    for (QComboBox* list : { m_ui->cmbWebcam, m_ui->cmbResolution, m_ui->cmbPos })
        Utils::setTopWindowLevel(list->view()->window(), false);
}

DlgWebcamOptions::~DlgWebcamOptions() = default;

void DlgWebcamOptions::initCamera()
{
    const RecordParameter* parameters = RecordParameter::instance();
    // The row number doubles as the RP_DefalutPos value: storeChoices casts it straight back, so
    // the rows in the form must keep the order of the enum.
    for (int row = 0; row < m_ui->cmbPos->count(); ++row)
        m_ui->cmbPos->setItemData(row, row);
    const int position = parameters->getCameraDefaultPos();
    m_ui->cmbPos->setCurrentIndex(position >= RP_Pos_TopRight && position <= RP_Pos_BottomRight ? position : 0);

    m_ui->cmbWebcam->clear();
    m_ui->cmbWebcam->addItems(CameraManager::instance()->getCameras());
    const int stored = parameters->getCameraIndex();
    // Without a camera the list is empty: a stored 0 fails the test 0 < 0, 0 is stored again, and
    // the box stays at index -1.
    if (stored < m_ui->cmbWebcam->count()) {
        m_ui->cmbWebcam->setCurrentIndex(stored);
    } else {
        RecordParameter::instance()->setCameraIndex(0);
        m_ui->cmbWebcam->setCurrentIndex(0);
    }
}

void DlgWebcamOptions::onChangeDevice()
{
    // This pointer is dead after release(), so the loop below asks instance() again, which creates
    // a fresh manager.
    CameraManager* cameras = CameraManager::instance();
    // A camera a webcam window shows stays open under it.
    if (!cameras->isCameraRunning())
        CameraManager::release();
    for (int preset = 0; preset < kPresetCount && preset < m_ui->cmbResolution->count(); ++preset) {
        if (CameraManager::instance()->isSupportPreset(preset))
            m_ui->cmbResolution->setItemData(preset, preset);
    }
}

void DlgWebcamOptions::storeChoices()
{
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setCameraDefaultPos(RP_DefalutPos(m_ui->cmbPos->currentIndex()));
    // An empty list has the current index -1, which is stored as 0. choicesChanged applies the
    // same rule, so without a camera the stored 0 does not count as a change.
    parameters->setCameraIndex(std::max(0, m_ui->cmbWebcam->currentIndex()));
}

void DlgWebcamOptions::accept()
{
    storeChoices();
    RyDialogBase::accept();
}

bool DlgWebcamOptions::choicesChanged() const
{
    const RecordParameter* parameters = RecordParameter::instance();
    return std::max(0, m_ui->cmbWebcam->currentIndex()) != parameters->getCameraIndex()
        || m_ui->cmbPos->currentIndex() != parameters->getCameraDefaultPos();
}

void DlgWebcamOptions::closeEvent(QCloseEvent* event)
{
    if (!choicesChanged()) {
        RyDialogBase::closeEvent(event);
        return;
    }
    const int answer = RyMessageBox::question(this, tr("Preferences"),
        tr("You have changed some settings. Do you want to save the changes before exiting?"),
        QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel, QDialogButtonBox::Yes,
        QDialogButtonBox::Cancel);
    // Yes stores the choices through accept, and No leaves the model as it was. Cancel ignores the
    // event, which keeps the dialog open.
    if (answer == QDialogButtonBox::Yes) {
        accept();
    } else if (answer == QDialogButtonBox::No) {
        reject();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void DlgWebcamOptions::showEvent(QShowEvent* event)
{
    RyDialogBase::showEvent(event);
    if (RecordParameter::instance()->getCameraIndex() >= m_ui->cmbWebcam->count())
        RecordParameter::instance()->setCameraIndex(0);
    onChangeDevice();
}

void DlgWebcamOptions::resizeEvent(QResizeEvent* event)
{
    RyDialogBase::resizeEvent(event);
    CameraManager::instance();
}

void DlgWebcamOptions::onSnapshot()
{
    const QString folder = Utils::getSnapshotPath();
    // The folder has to exist before the photo can be written into it.
    QDir().mkpath(folder);
    const QString path = m_photoName.next(folder);
    CameraManager* cameras = CameraManager::instance();
    // A failed capture leaves no history entry and starts no preview.
    if (!cameras->capture(path))
        return;
    int width = 0;
    int height = 0;
    cameras->getVideoSize(width, height);
    SignalsTransfer::instance()->addHistoryFile(
        path, 0, QString::asprintf("%d*%d", width, height), QString(), Utils::getSizeText(QFileInfo(path).size()));
    const QRect preview(m_ui->frmWebcamView->mapToGlobal(QPoint(0, 0)), m_ui->frmWebcamView->size());
    DlgPaintToScreen::flyPhoto(this, QImage(path), preview);
}
