/*
 * Control strip with an idle and a recording face, made of two stacked widgets that must change
 * together, or controls of one face would stand beside those of the other. Start and stop share a
 * signal, as do pause and resume, so the receiver decides by its own state which is meant.
 */
#include "FrmTrayMenu.h"

#include "ui_FrmTrayMenu.h"

FrmTrayMenu::FrmTrayMenu(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui_FrmTrayMenu>())
{
    m_ui->setupUi(this);
    ensurePolished();

    connect(m_ui->btnSnapshot, &QToolButton::clicked, this, &FrmTrayMenu::sigSnap);
    connect(m_ui->btnSnapshot_2, &QToolButton::clicked, this, &FrmTrayMenu::sigSnap);
    connect(m_ui->recGif, &FfButtonGifBg::clicked, this, &FrmTrayMenu::sigStartOrStop);
    connect(m_ui->btnStop, &QToolButton::clicked, this, &FrmTrayMenu::sigStartOrStop);
    connect(m_ui->btnPause, &QToolButton::clicked, this, &FrmTrayMenu::sigPauseOrResume);
    connect(m_ui->btnResume, &QToolButton::clicked, this, &FrmTrayMenu::sigPauseOrResume);
    connect(m_ui->btnSetting, &QToolButton::clicked, this, &FrmTrayMenu::sigSetting);
    connect(m_ui->btnHome, &QToolButton::clicked, this, &FrmTrayMenu::sigHome);
}

FrmTrayMenu::~FrmTrayMenu() = default;

void FrmTrayMenu::initNormal()
{
    // Without clearing, the figures of the last recording would stay until the next setRecordInfo.
    m_ui->lblDuration->clear();
    m_ui->lblSize->clear();
    m_ui->lblStatus->clear();
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageNormal);
    m_ui->stackedWidget_2->setCurrentWidget(m_ui->pageHome);
    // This class handles no language event; the texts follow a new language by being set again on
    // each call.
    m_ui->label->setText(tr("Start Recording"));
    m_ui->btnHome->setToolTip(tr("Home"));
    m_ui->btnSetting->setToolTip(tr("Setting"));
    m_ui->btnSnapshot->setToolTip(tr("Screen Capture"));
    m_ui->btnSnapshot_2->setToolTip(tr("Screen Capture"));
}

void FrmTrayMenu::initRecording()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageRecording);
    m_ui->stackedWidget_2->setCurrentWidget(m_ui->pageRec);
    initPasuing(false);
}

void FrmTrayMenu::initPasuing(bool paused)
{
    // The two buttons are each other's opposite, so one of them is offered at a time.
    m_ui->btnResume->setVisible(paused);
    m_ui->btnPause->setVisible(!paused);
    m_ui->lblStatus->setText(paused ? tr("Paused") : tr("Recording..."));
}

void FrmTrayMenu::setRecordInfo(const QString& time, const QString& size)
{
    m_ui->lblDuration->setText(time);
    m_ui->lblSize->setText(size);
}

void FrmTrayMenu::setSnapshotEnabled(bool enable)
{
    // The idle face has its own button, btnSnapshot, which this leaves as it is.
    m_ui->btnSnapshot_2->setEnabled(enable);
}

void FrmTrayMenu::setRecEnable(bool enable)
{
    m_ui->recGif->setEnabled(enable);
    m_ui->label->setEnabled(enable);
    // The skin gives a disabled start button its own picture; a property the sheet reads needs
    // the sheet applied again.
    m_ui->recGif->setStyleSheet(QStringLiteral("/* */"));
}

void FrmTrayMenu::setHomeEnable(bool enable)
{
    m_ui->btnHome->setEnabled(enable);
}

void FrmTrayMenu::setOtherEnable(bool enable)
{
    // Qt keeps a child disabled while its parent is, so setHomeEnable(true) shows no effect until
    // this frame is enabled as well.
    m_ui->frmOther->setEnabled(enable);
}

void FrmTrayMenu::setStopEnable(bool enable)
{
    m_ui->btnStop->setEnabled(enable);
}
