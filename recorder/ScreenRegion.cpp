/*
 * Keeps the region to record and the on-screen box that shows it. The region lives in m_crop,
 * whose engine box is created when first shown and afterwards just moved; m_capture holds the
 * engine object of a running selection. showRegionBox stores the region before it touches the box,
 * because createCropBox reads it back from m_crop. A new box has to pass the screen-capture
 * permission check first, and hiding the box leaves the region in place.
 */
#include "ScreenRegion.h"

#include "DeviceManager.h"
#include "EngineConvert.h"
#include "Log.h"
#include "RecordParameter.h"
#include "ScreenCaptureCallback.h"
#include "ScreenCropCallback.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "engine/EngineFunctions.h"
#include "foundation/DlgSetPermissions.h"
#include "foundation/SignalsTransfer.h"

namespace {
const char* const kTag = "ScreenRegion";

int evenFloor(int side)
{
    return side - side % 2;
}
} // namespace

ScreenRegion::ScreenRegion()
    : m_crop(std::make_unique<ScreenCropCallback>())
    , m_capture(std::make_unique<ScreenCaptureCallback>())
{
}

// Each callback releases its engine object before it goes.
ScreenRegion::~ScreenRegion() = default;

// Rounds both sides down to even numbers and keeps the top-left corner: 801x601 becomes 800x600.
QRect ScreenRegion::boxRegion(const QRect& rect)
{
    return QRect(rect.topLeft(), QSize(evenFloor(rect.width()), evenFloor(rect.height())));
}

void ScreenRegion::showRegionBox(QRect rect)
{
    if (!m_crop->m_cropBox && !checkScreenRecordPermission())
        return;
    // Lets go of a selection begun by startSelect before the box takes its place.
    m_capture->m_capture = nullptr;

    const CRect region = QRect2RECT(boxRegion(rect));
    m_crop->setRegion(region);
    Log(kTag, 1, "showRegionBox");
    Log(kTag, 1, "(%f,%f)-(%f,%f)", region.left, region.top, region.right, region.bottom);
    Settings::set(SettingsKeys::kVideoRect, resultRegion());

    if (m_crop->m_cropBox)
        m_crop->m_cropBox->setRect(region);
    else
        createCropBox();
}

void ScreenRegion::showRegionBox()
{
    if (!m_crop->m_cropBox && checkScreenRecordPermission())
        createCropBox();
}

void ScreenRegion::createCropBox()
{
    const CRect region = m_crop->region();
    // With keep-ratio on, the box keeps the proportions it starts with.
    m_crop->m_cropBox = scShowScreenCropBox(m_crop.get(), region, RecordParameter::instance()->iskeepRatio(),
        int(region.right - region.left), int(region.bottom - region.top));
}

void ScreenRegion::hideRegionBox()
{
    m_crop->m_cropBox = nullptr;
    m_capture->m_capture = nullptr;
}

void ScreenRegion::startSelect()
{
    m_capture->m_capture = CreateImageCapture(m_capture.get());
}

QRect ScreenRegion::resultRegion()
{
    Log(kTag, 1, "resultRegion");
    return RECT2QRect(m_crop->region());
}

bool ScreenRegion::checkScreenRecordPermission()
{
    DeviceManager* devices = DeviceManager::instance();
    const Permission_Result permission = devices->isPermissionScreenCapture();
    if (permission == Permission_Authorized)
        return true;
    // The guide runs its own event loop, in which the same request may come again.
    if (m_guideShown)
        return false;
    m_guideShown = true;
    emit SignalsTransfer::instance()->toHideMainWindow();
    {
        DlgSetPermissions guide;
        guide.setshowGuide(Privacy_ScreenCapture, permission == Permission_NotDetermined);
        guide.exec();
    }
    emit SignalsTransfer::instance()->toShowWindowAndRegion();
    m_guideShown = false;
    // Asked again, because the user may have granted it while the guide was open. If not, video is
    // switched off both through the signal and in the recording parameters.
    if (devices->isPermissionScreenCapture() == Permission_Authorized)
        return true;
    emit SignalsTransfer::instance()->toSetVideoEnable(false);
    RecordParameter::instance()->setVideoEnable(false);
    return false;
}

// Tells whether a region is set, not whether a box is showing: after hideRegionBox the answer
// stays the same.
bool ScreenRegion::hasScreenRegion() const
{
    return m_crop->region() != CRect();
}
