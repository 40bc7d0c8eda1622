#include "ScreenRecorderPrivate.h"

#include "EngineConvert.h"
#include "Log.h"
#include "RecordParameter.h"
#include "engine/EngineFunctions.h"
#include "foundation/SignalsTransfer.h"

#include <QCoreApplication>
#include <QThread>

namespace {
const char* const kTag = "ScreenRecorder";

// The settings model belongs to the UI thread; a region reported from an engine thread is
// handed over there, ahead of the signal that tells the main window about it.
void storeRegionOnUiThread(const QRect& region)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        RecordParameter::instance()->setVideoRect(region);
        return;
    }
    QMetaObject::invokeMethod(
        app, [region] { RecordParameter::instance()->setVideoRect(region); }, Qt::QueuedConnection);
}
} // namespace

ScreenRecorderPrivate::~ScreenRecorderPrivate()
{
    releaseRecorders();
}

void ScreenRecorderPrivate::releaseRecorders()
{
    m_canvas = nullptr;
    m_videoRecorder = nullptr;
    m_audioRecorder = nullptr;
}

void ScreenRecorderPrivate::OnError(SRErrorCode code)
{
    m_errorCode = code;
    if (code == SRError_None)
        return;
    Log(kTag, 2, "record faild ! error code is %d", code);
    emit SignalsTransfer::instance()->recordErrorOccur(code);
}

void ScreenRecorderPrivate::OnRecordingRegionBeginDrag()
{
    emit SignalsTransfer::instance()->RRBeginDrag();
}

void ScreenRecorderPrivate::OnRecordingRegionEndDrag(CRect screenRect)
{
    const CRect displayRect = ConvertCurrentScreenRectToDisplay(screenRect);
    Log(kTag, 1, "screen rect: (%d,%d) %d*%d | display rect: (%d,%d) %d*%d", int(screenRect.left), int(screenRect.top),
        int(screenRect.right - screenRect.left), int(screenRect.bottom - screenRect.top), int(displayRect.left),
        int(displayRect.top), int(displayRect.right - displayRect.left), int(displayRect.bottom - displayRect.top));
    // Kept inside the display in the display's own coordinates, then placed on the screen, so that
    // the control bar follows the region on a display that does not start at the origin.
    const QRect region = RECT2QRect(displayRect);
    storeRegionOnUiThread(region);
    Log(kTag, 1, "OnRecordingRegionEndDrag");
    const CRect onScreen = ConvertCurrentDisplayRectToScreen(QRect2RECT(region));
    emit SignalsTransfer::instance()->RREndDrag(QRect(int(onScreen.left), int(onScreen.top),
        int(onScreen.right - onScreen.left), int(onScreen.bottom - onScreen.top)));
}
