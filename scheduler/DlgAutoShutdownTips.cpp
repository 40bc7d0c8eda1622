/*
 * A one-second timer drives the countdown from construction on, and the global hotkeys are
 * switched off at the same moment. Expiry and Cancel both end in done(), which stops the timer and
 * switches the hotkeys back on; the destructor does so for a notice that never got there.
 */
#include "DlgAutoShutdownTips.h"

#include "RyModalAnswerer.h"
#include "foundation/SignalsTransfer.h"
#include "ui_DlgAutoShutdownTips.h"

namespace {
constexpr int kTickMs = 1000;
constexpr int kCountdownSeconds = 30;
} // namespace

DlgAutoShutdownTips::DlgAutoShutdownTips(const QString& text, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::DlgAutoShutdownTips>())
{
    m_ui->setupUi(this);
    m_ui->lblShutdownTip->setText(text);
    m_ui->lblCountTips->setText(QStringLiteral("%1s").arg(kCountdownSeconds));
    connect(&m_timer, &QTimer::timeout, this, &DlgAutoShutdownTips::updateTips);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &DlgAutoShutdownTips::onReject);
    m_timer.start(kTickMs);
    m_count = kCountdownSeconds;
    emit SignalsTransfer::instance()->hotKeyEnable(false);
}

DlgAutoShutdownTips::~DlgAutoShutdownTips()
{
    m_timer.stop();
    // Also when the notice goes without closing, as with its parent.
    enableHotkeys();
}

int DlgAutoShutdownTips::exec()
{
    RyModalRequest request;
    request.kind = RyModalRequest::Dialog;
    request.dialogClass = QString::fromLatin1(metaObject()->className());
    request.title = windowTitle();
    request.text = m_ui->lblShutdownTip->text();
    request.dialog = this;
    // With an answer no event loop runs here, and the caller gets result() just as from a real
    // run.
    if (const std::optional<RyModalAnswer> answer = RyModalAnswerer::answer(request)) {
        // The answerer may have ticked the countdown to its end, which closed the notice.
        if (!m_hotkeysEnabled)
            done(answer->result);
        return result();
    }
    return QDialog::exec();
}

// QDialog's accept() and reject() both arrive here. The hotkeys are on again before
// QDialog::done() lets exec() return.
void DlgAutoShutdownTips::done(int result)
{
    m_timer.stop();
    enableHotkeys();
    QDialog::done(result);
}

void DlgAutoShutdownTips::updateTips()
{
    // The tick that finds 0 accepts: tick 30 shows "1s" and leaves 0, tick 31 closes.
    if (m_count <= 0) {
        m_timer.stop();
        accept();
        return;
    }
    m_ui->lblCountTips->setText(QStringLiteral("%1s").arg(m_count));
    --m_count;
}

void DlgAutoShutdownTips::onReject()
{
    reject();
}

// m_hotkeysEnabled turns true once the release is sent, so done() followed by the destructor emits
// it a single time.
void DlgAutoShutdownTips::enableHotkeys()
{
    if (m_hotkeysEnabled)
        return;
    m_hotkeysEnabled = true;
    emit SignalsTransfer::instance()->hotKeyEnable(true);
}
