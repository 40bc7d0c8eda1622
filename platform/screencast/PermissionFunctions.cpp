// Permissions. X11 has no privacy settings: screen capture and the mouse are always
// granted; the camera is granted when a video device opens, the microphone when
// the sound server answers.

#include "core/EngineContext.h"
#include "engine/ScreenCast.h"

#include <QDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int PermissionDenied = 1;
constexpr int PermissionGranted = 2;

bool anyVideoDeviceOpens()
{
    const QStringList devices = QDir(QStringLiteral("/dev")).entryList({ QStringLiteral("video*") }, QDir::System);
    for (const QString& name : devices) {
        const QByteArray path = QFile::encodeName(QStringLiteral("/dev/") + name);
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

} // namespace

int RequestPermissionCamera()
{
    return anyVideoDeviceOpens() ? PermissionGranted : PermissionDenied;
}

int RequestPermissionMicrophone()
{
    return screencast::SoundDevicesNow() ? PermissionGranted : PermissionDenied;
}

int RequestPermissionMouseEvent()
{
    return PermissionGranted;
}

int RequestPermissionScreenCapture()
{
    return PermissionGranted;
}
