#pragma once

#include "core/OwnedFd.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_pod;

namespace screencast {

// The pictures of a PipeWire screen stream (a portal's node), kept as one
// picture of 32-bit BGRx rows that each new buffer updates where the stream's
// damage says it changed. PipeWire delivers on its own thread; any thread reads.
// Buffers come through shared memory: the stream asks for no DMA-BUF, which
// could not be read without the GPU.
class PipeWireScreen {
public:
    // Connects to node over the given PipeWire connection and waits up to
    // firstPictureWait for the first picture. Null, with error filled, when no
    // picture came.
    static std::unique_ptr<PipeWireScreen> open(
        OwnedFd pipeWire, uint32_t node, std::chrono::milliseconds firstPictureWait, QString* error);
    ~PipeWireScreen();

    PipeWireScreen(const PipeWireScreen&) = delete;
    PipeWireScreen& operator=(const PipeWireScreen&) = delete;

    // The stream's picture size, in its pixels.
    QSize size() const;
    // Copies area of the newest picture into rows of target (BGRx, stride bytes
    // apart); what lies outside the picture turns black. Returns what changed in
    // the picture since the previous take, in stream pixels. False once the
    // stream broke.
    bool take(QRect area, uint8_t* target, int stride, QRect* changed);

private:
    struct Events;

    PipeWireScreen();
    void stop();
    void process();
    void formatChanged(const spa_pod* format);
    void stateChanged(int state, const char* error);

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    std::unique_ptr<Events> m_events;

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    uint32_t m_format = 0; // spa_video_format of the stream
    QSize m_size;
    std::vector<uint8_t> m_picture; // BGRx, m_size.width() * 4 bytes a row
    QRect m_changed; // since the last take
    bool m_havePicture = false;
    bool m_broken = false;
};

} // namespace screencast
