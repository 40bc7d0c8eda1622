/*
 * Receives a desktop's PipeWire stream and keeps its newest picture in memory for readers on other
 * threads. open starts a loop thread, connects the stream and sleeps until a first picture or a
 * failure. On the loop thread, formatChanged sizes the picture and process copies in what each
 * buffer changed; take hands out an area of it from any thread. Two locks are at work: PipeWire's
 * loop lock guards the stream objects, while m_mutex guards the picture and the flags shared with
 * readers.
 */
#include "core/PipeWireScreen.h"

#include "Log.h"

#include <libyuv.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <cstring>
#include <mutex>

using screencast::PipeWireScreen;

namespace {

// Damage regions a buffer may carry; more are joined into one by the sender.
constexpr int kDamageRegions = 16;
// Bounds of what the stream may offer: the largest picture and frame rate any
// desktop shares.
constexpr int kMaxSide = 16384;
constexpr int kMaxFrameRate = 240;

// True when the bytes of a pixel come red first; process then swaps red and blue to get the BGRx
// rows it keeps.
bool redFirst(uint32_t format)
{
    return format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
}

// What a buffer changed in the picture: its damage metadata, or everything when it carries none.
QRect damageOf(const spa_buffer* buffer, QSize size)
{
    const QRect whole(QPoint(0, 0), size);
    auto* meta = static_cast<spa_meta*>(spa_buffer_find_meta(buffer, SPA_META_VideoDamage));
    // Without metadata the sender says nothing about what changed, so all of it must be taken as
    // new.
    if (!meta)
        return whole;
    // Regions are joined into one bounding rectangle: 10x10 at (0,0) and 10x10 at (90,40) give
    // 100x50 at (0,0). It stays empty when metadata is there but lists no valid region.
    QRect changed;
    spa_meta_region* region = nullptr;
    spa_meta_for_each(region, meta)
    {
        // The first invalid region marks the end of the list.
        if (!spa_meta_region_is_valid(region))
            break;
        changed |= QRect(region->region.position.x, region->region.position.y, int(region->region.size.width),
            int(region->region.size.height));
    }
    // process turns this rectangle into memory offsets, so it must not reach outside the picture.
    return changed & whole;
}

} // namespace

namespace screencast {

// PipeWire's listeners, calling back into the screen; their hooks must stay in place while listening.
struct PipeWireScreen::Events {
    spa_hook coreHook {};
    spa_hook streamHook {};
    // Callbacks that the constructor leaves unset stay null, and PipeWire skips those.
    pw_core_events core {};
    pw_stream_events stream {};
};

} // namespace screencast

PipeWireScreen::PipeWireScreen()
    : m_events(std::make_unique<Events>())
{
    m_events->core.version = PW_VERSION_CORE_EVENTS;
    m_events->core.error = [](void* data, uint32_t id, int, int result, const char* message) {
        // Only an error on the core itself means that the connection is lost; other ids belong to
        // single objects.
        if (id == PW_ID_CORE)
            static_cast<PipeWireScreen*>(data)->stateChanged(
                PW_STREAM_STATE_ERROR, message ? message : spa_strerror(result));
    };
    m_events->stream.version = PW_VERSION_STREAM_EVENTS;
    m_events->stream.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
        static_cast<PipeWireScreen*>(data)->stateChanged(state, error);
    };
    m_events->stream.param_changed = [](void* data, uint32_t id, const spa_pod* param) {
        // A null param means that the format was cleared; the last size and picture are then kept.
        if (id == SPA_PARAM_Format && param)
            static_cast<PipeWireScreen*>(data)->formatChanged(param);
    };
    m_events->stream.process = [](void* data) { static_cast<PipeWireScreen*>(data)->process(); };
}

std::unique_ptr<PipeWireScreen> PipeWireScreen::open(
    OwnedFd pipeWire, uint32_t node, std::chrono::milliseconds firstPictureWait, QString* error)
{
    // pw_init is run once for the process, however many screens are opened and from whichever
    // threads.
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

    std::unique_ptr<PipeWireScreen> screen(new PipeWireScreen);
    screen->m_loop = pw_thread_loop_new("vudorave-screen", nullptr);
    if (screen->m_loop)
        screen->m_context = pw_context_new(pw_thread_loop_get_loop(screen->m_loop), nullptr, 0);
    // Nothing has taken the descriptor yet, so on this return pipeWire closes it. Dropping screen
    // runs stop, which copes with members that are still null.
    if (!screen->m_context || pw_thread_loop_start(screen->m_loop) < 0) {
        *error = QStringLiteral("PipeWire cannot be started");
        return nullptr;
    }
    // The loop thread is running from here on, so PipeWire objects may be touched only with its
    // lock held.
    pw_thread_loop_lock(screen->m_loop);
    // The core closes the descriptor from now on, also on failure.
    screen->m_core = pw_context_connect_fd(screen->m_context, pipeWire.release(), nullptr, 0);
    if (screen->m_core) {
        pw_core_add_listener(screen->m_core, &screen->m_events->coreHook, &screen->m_events->core, screen.get());
        screen->m_stream = pw_stream_new(screen->m_core, "VuviroVudorave screen",
            pw_properties_new(
                PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    }
    // Stays -1 when the core or the stream could not be made, so these failures share one error
    // path with a failed connect.
    int connected = -1;
    if (screen->m_stream) {
        pw_stream_add_listener(
            screen->m_stream, &screen->m_events->streamHook, &screen->m_events->stream, screen.get());
        uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        // The default is only a preference within the range; the size really agreed on arrives in
        // formatChanged.
        const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080);
        const spa_rectangle minSize = SPA_RECTANGLE(1, 1);
        const spa_rectangle maxSize = SPA_RECTANGLE(kMaxSide, kMaxSide);
        const spa_fraction defaultRate = SPA_FRACTION(30, 1);
        // A rate of 0/1 lets in streams of variable rate, which send a picture only when something
        // changes.
        const spa_fraction minRate = SPA_FRACTION(0, 1);
        const spa_fraction maxRate = SPA_FRACTION(kMaxFrameRate, 1);
        // Rows of 32 bits, as x11grab gives; no modifier is offered, so no DMA-BUF comes.
        const spa_pod* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_Format,
            SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
            SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
        // MAP_BUFFERS has PipeWire map the shared memory, which is what lets process read through
        // data.data.
        connected = pw_stream_connect(screen->m_stream, PW_DIRECTION_INPUT, node,
            pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), &format, 1);
    }
    // Must come before the wait below: the loop thread needs this lock to run the callbacks that
    // deliver the first picture.
    pw_thread_loop_unlock(screen->m_loop);
    if (connected < 0) {
        *error = QStringLiteral("the desktop's screen stream cannot be read through PipeWire");
        return nullptr;
    }
    // Declared after screen, so on a failed return the mutex is released before the destructor
    // runs stop, which locks it again.
    std::unique_lock<std::mutex> lock(screen->m_mutex);
    screen->m_arrived.wait_for(lock, firstPictureWait, [&screen] { return screen->m_havePicture || screen->m_broken; });
    if (!screen->m_havePicture) {
        *error = QStringLiteral("the desktop's screen stream sent no picture");
        return nullptr;
    }
    return screen;
}

PipeWireScreen::~PipeWireScreen()
{
    stop();
}

// Takes things down in order: stream and core under the loop lock, then the thread, then the
// context and the loop they ran on. The thread is stopped with the lock released, as it may need
// that lock to finish.
void PipeWireScreen::stop()
{
    if (m_loop) {
        pw_thread_loop_lock(m_loop);
        {
            // What follows ends the stream on purpose.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Destroying the stream calls stateChanged, which returns early on this flag instead
            // of logging a failure. The block drops m_mutex first, since stateChanged locks it too
            // and it is not recursive.
            m_broken = true;
        }
        if (m_stream)
            pw_stream_destroy(m_stream);
        if (m_core)
            pw_core_disconnect(m_core);
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
    }
    if (m_context)
        pw_context_destroy(m_context);
    if (m_loop)
        pw_thread_loop_destroy(m_loop);
    m_stream = nullptr;
    m_core = nullptr;
    m_context = nullptr;
    m_loop = nullptr;
}

// Reached from both the stream's state changes and the core's errors. The state is a plain int
// because the header does not include PipeWire's.
void PipeWireScreen::stateChanged(int state, const char* error)
{
    // The other states, such as paused or streaming, are normal steps and leave the picture
    // usable.
    if (state != PW_STREAM_STATE_ERROR && state != PW_STREAM_STATE_UNCONNECTED)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One break can be reported by both the core and the stream; only the first is logged.
        if (m_broken)
            return;
        m_broken = true;
    }
    Log("Screencast", 2, "the desktop's screen stream ended: %s", error ? error : "disconnected");
    // Wakes open at once, so it need not sit out its full wait when the stream fails early.
    m_arrived.notify_all();
}

// Runs when the format is agreed on and again if it changes later, for example when the shared
// screen gets another resolution.
void PipeWireScreen::formatChanged(const spa_pod* format)
{
    uint32_t mediaType = 0;
    uint32_t mediaSubtype = 0;
    spa_video_info_raw info {};
    if (spa_format_parse(format, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
        || mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(format, &info) < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_format = info.format;
        m_size = QSize(int(info.size.width), int(info.size.height));
        // Zeroed, so take yields black until a buffer in the new format arrives.
        m_picture.assign(size_t(m_size.width()) * 4 * size_t(m_size.height()), 0);
        // Makes process copy the next buffer whole, whatever its damage says, since the old
        // contents are gone.
        m_havePicture = false;
    }
    // m_size can be read without the lock here because only this thread writes it.
    Log("Screencast", 1, "the desktop's screen stream: %dx%d, format %u", m_size.width(), m_size.height(), info.format);

    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[2];
    // Only plain memory and memfd buffers are accepted, both of which the CPU can read once
    // mapped.
    params[0] = static_cast<const spa_pod*>(
        spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    // Asks for room for kDamageRegions regions but settles for as little as one.
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta,
        SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoDamage), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(int(sizeof(spa_meta_region)) * kDamageRegions, int(sizeof(spa_meta_region)),
            int(sizeof(spa_meta_region)) * kDamageRegions)));
    pw_stream_update_params(m_stream, params, 2);
}

void PipeWireScreen::process()
{
    // Only the newest buffer is read; what the older ones changed counts too.
    pw_buffer* newest = nullptr;
    QRect changed;
    // A copy suffices for the whole call: formatChanged runs on this same thread, so the size
    // cannot change meanwhile.
    const QSize size = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_size;
    }();
    // Drains the queue. An older buffer goes back as soon as a newer one turns up, but its damage
    // is kept, since the newest buffer lists only its own changes.
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream)) {
        if (newest)
            pw_stream_queue_buffer(m_stream, newest);
        changed |= damageOf(buffer->buffer, size);
        newest = buffer;
    }
    if (!newest)
        return;
    if (newest->buffer->n_datas == 0) {
        pw_stream_queue_buffer(m_stream, newest);
        return;
    }
    const spa_data& data = newest->buffer->datas[0];
    const int width = size.width();
    const int height = size.height();
    // A stride of 0 is taken as tightly packed rows: 1920 pixels make 7680 bytes.
    const int stride = data.chunk->stride > 0 ? data.chunk->stride : width * 4;
    // The last row needs only its pixels, not the full stride. With 1920x1080, offset 0 and stride
    // 8192 this is 8192 * 1079 + 7680 = 8846848 bytes.
    const size_t needed = size_t(data.chunk->offset) + size_t(stride) * size_t(height - 1) + size_t(width) * 4;
    // Keeps the copy inside the mapped memory; a buffer marked corrupted or empty leaves the
    // picture as it was.
    const bool readable = data.data && data.chunk->size > 0 && !(data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)
        && stride >= width * 4 && needed <= data.maxsize;
    if (readable && !size.isEmpty()) {
        const uint8_t* source = static_cast<const uint8_t*>(data.data) + data.chunk->offset;
        std::lock_guard<std::mutex> lock(m_mutex);
        // A new format or the first picture: the whole picture is new.
        if (!m_havePicture)
            changed = QRect(QPoint(0, 0), size);
        if (!changed.isEmpty()) {
            const int targetStride = width * 4;
            const uint8_t* from = source + size_t(changed.top()) * size_t(stride) + size_t(changed.left()) * 4;
            uint8_t* to = m_picture.data() + size_t(changed.top()) * size_t(targetStride) + size_t(changed.left()) * 4;
            // libyuv names formats by their little-endian word: its ABGR is R, G, B, A in memory
            // and its ARGB is B, G, R, A.
            if (redFirst(m_format))
                libyuv::ABGRToARGB(from, stride, to, targetStride, changed.width(), changed.height());
            else
                libyuv::CopyPlane(from, stride, to, targetStride, changed.width() * 4, changed.height());
        }
        // Adds up until take collects it, so a reader slower than the stream misses no change.
        m_changed |= changed;
        m_havePicture = true;
    }
    // Given back only after the copy, because the sender may overwrite the buffer from then on.
    pw_stream_queue_buffer(m_stream, newest);
    if (readable)
        m_arrived.notify_all();
}

QSize PipeWireScreen::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

// Once the stream broke, target and changed are left untouched. Each call also resets the gathered
// change, which covers the whole picture and not just area, so two readers would each see only
// some of the changes.
bool PipeWireScreen::take(QRect area, uint8_t* target, int stride, QRect* changed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_broken)
        return false;
    const QRect inside = area & QRect(QPoint(0, 0), m_size);
    // Part of area lies outside: all its rows are blackened first, then the inner part is copied
    // over them.
    if (inside != area) {
        for (int row = 0; row < area.height(); ++row)
            std::memset(target + size_t(row) * size_t(stride), 0, size_t(area.width()) * 4);
    }
    if (!inside.isEmpty()) {
        const int pictureStride = m_size.width() * 4;
        const uint8_t* from
            = m_picture.data() + size_t(inside.top()) * size_t(pictureStride) + size_t(inside.left()) * 4;
        // An area starting at x = -10 has its picture part 10 pixels in, so each row is written
        // from byte 40.
        uint8_t* to
            = target + size_t(inside.top() - area.top()) * size_t(stride) + size_t(inside.left() - area.left()) * 4;
        // CopyPlane counts its width in bytes, hence four for each pixel.
        libyuv::CopyPlane(from, pictureStride, to, stride, inside.width() * 4, inside.height());
    }
    *changed = std::exchange(m_changed, QRect());
    return true;
}
