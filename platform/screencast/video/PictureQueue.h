#pragma once

#include "core/FfmpegPtr.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace screencast {

class MediaFileWriter;
class VideoEncoder;

// Pictures on their way from a recording's capture thread to its encoder
// thread. Bounded: when the encoder falls behind, new pictures are dropped (the
// one before then lasts longer) instead of memory growing without end.
class PictureQueue {
public:
    struct Item {
        AVFramePtr picture; // null marks the end
        int64_t endSlot = 0;
    };

    // Half a second at 30 fps, 3 MB each at 1080p: enough to ride out an
    // encoder's hiccup, such as a key picture on a busy machine.
    static constexpr size_t capacity = 16;

    enum Overflow { Drop, Wait };

    // False when the queue is full and the item was dropped.
    bool push(Item item, Overflow overflow = Drop)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (overflow == Drop && m_items.size() >= capacity)
            return false;
        m_items.push_back(std::move(item));
        m_ready.notify_one();
        return true;
    }

    bool empty()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.empty();
    }

    // Nothing when no item came within timeout.
    std::optional<Item> pop(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_ready.wait_for(lock, timeout, [this] { return !m_items.empty(); }))
            return std::nullopt;
        Item item = std::move(m_items.front());
        m_items.pop_front();
        return item;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Item> m_items;
};

// The body of a recording's encoder thread: hands each queued picture to
// encodePicture, unless skip() says pictures are no longer worth encoding (the
// file failed), and at the end item finishes the encoder there. When the
// pictures pause (a still screen, a paused recording) what they gave is cut to
// the disk, so that a killed recording keeps it.
void EncodeQueuedPictures(PictureQueue& queue, VideoEncoder& encoder, MediaFileWriter& writer,
    const std::function<bool()>& skip, const std::function<void(AVFramePtr)>& encodePicture);

} // namespace screencast
