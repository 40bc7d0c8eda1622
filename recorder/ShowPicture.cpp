#include "ShowPicture.h"

#include "RyResourceMgr.h"
#include "engine/ScreenCast.h"
#include "foundation/Clock.h"

#include <QDir>
#include <QPixmap>

namespace {
const int kCountdownMs = 3000;
// The pause between the last picture and the recording.
const int kAfterLastStepMs = 500;
// Without pictures the countdown only lets the current event finish.
const int kNoCountdownMs = 10;
} // namespace

ShowPicture::ShowPicture(QObject* parent)
    : ShowPicture(RyResourceMgr::applicationDataDir() + QStringLiteral("/countdown"), parent)
{
}

ShowPicture::ShowPicture(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{
    // The steps keep time: a coarse timer may fire each of them a little early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &ClockTimer::timeout, this, &ShowPicture::onShowPicture);
    const QDir dir(m_folder);
    if (dir.exists())
        m_steps = int(dir.count());
}

void ShowPicture::start()
{
    if (m_steps > 0)
        m_timer.start(kCountdownMs / m_steps);
    else
        Clock::singleShot(kNoCountdownMs, this, [this] { emit showPicEnd(); });
}

void ShowPicture::onShowPicture()
{
    ++m_step;
    const QString path = m_folder + QStringLiteral("/%1.png").arg(m_step);
    if (!QPixmap(path).isNull()) {
        if (!m_picture)
            m_picture = ShowPictureOnScreen(path);
        else
            m_picture->showPicture(path);
    }
    if (m_step == m_steps) {
        if (m_picture) {
            m_picture->end(0);
            m_picture = nullptr;
        }
        m_timer.stop();
        Clock::singleShot(kAfterLastStepMs, this, [this] { emit showPicEnd(); });
    }
}
