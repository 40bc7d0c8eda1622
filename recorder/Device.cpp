/*
 * Turns each engine notice into a signal without arguments, so a receiver has to ask for the new
 * device state itself.
 */
#include "Device.h"

#include "foundation/SignalsTransfer.h"

void Device::OnDisplayChanged()
{
    emit SignalsTransfer::instance()->displayChange();
}

void Device::OnAudioCaptureChanged()
{
    emit SignalsTransfer::instance()->audioCaptureChange();
}

void Device::OnAudioRenderChanged()
{
    emit SignalsTransfer::instance()->audioRenderChange();
}

void Device::OnVideoCaptureChanged()
{
    emit SignalsTransfer::instance()->cameraDeviceChange();
}
