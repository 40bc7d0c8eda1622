/*
 * Runs the encoder loop until the end item arrives. The timeout of pop() is also what detects a
 * pause, so no separate timer is needed.
 */
#include "video/PictureQueue.h"

#include "output/MediaFileWriter.h"
#include "video/VideoEncoder.h"

namespace {
// A pause this long in the pictures sends what was written to the disk.
constexpr std::chrono::milliseconds pauseBeforeCut(50);
} // namespace

void screencast::EncodeQueuedPictures(PictureQueue& queue, VideoEncoder& encoder, MediaFileWriter& writer,
    const std::function<bool()>& skip, const std::function<void(AVFramePtr)>& encodePicture)
{
    bool encodedSinceCut = false;
    for (;;) {
        std::optional<PictureQueue::Item> item = queue.pop(pauseBeforeCut);
        if (!item) {
            // The exchange clears the flag, so a long pause cuts once: further empty waits do
            // nothing until another picture is encoded.
            if (std::exchange(encodedSinceCut, false))
                writer.cutFragment();
            continue;
        }
        if (!item->picture) {
            encoder.finish(item->endSlot);
            return;
        }
        if (skip())
            continue;
        encodedSinceCut = true;
        encodePicture(std::move(item->picture));
    }
}
