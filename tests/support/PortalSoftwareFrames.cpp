// Lets xdg-desktop-portal-wlr 0.7 cast the tests' headless desktop, which renders in software.
// That portal starts a cast only once the compositor has offered a DMA-BUF for its frames, which a
// compositor without a GPU never does, although the portal then copies every frame through shared
// memory all the same (it knows no DMA-BUF modifiers to offer PipeWire). Loaded into the portal
// with LD_PRELOAD, this library tells it of a DMA-BUF in the frame's shared-memory format whenever
// the compositor offered none.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// From libwayland-client, which the portal links.
struct wl_proxy;
extern "C" const char* wl_proxy_get_class(wl_proxy* proxy);
extern "C" uint32_t wl_proxy_get_version(wl_proxy* proxy);

namespace {

using Handler = void (*)(void);

// The events of zwlr_screencopy_frame_v1 by their numbers: a listener lists its handlers so.
enum FrameEvent { Buffer, Flags, Ready, Failed, Damage, LinuxDmabuf, BufferDone, FrameEventCount };

using BufferHandler = void (*)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
using LinuxDmabufHandler = void (*)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t);
using BufferDoneHandler = void (*)(void*, wl_proxy*);

// The portal's handlers of frame events, and the same with three of them passed through here. The
// portal has one listener for all frames, and takes a frame's events one after another on one thread.
const Handler* portalHandlers = nullptr;
Handler frameHandlers[FrameEventCount];

// What the compositor offered for the frame whose buffer events are under way.
uint32_t shmFormat = 0;
uint32_t frameWidth = 0;
uint32_t frameHeight = 0;
bool dmabufOffered = false;

constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

// wl_shm numbers its first two formats 0 and 1, and every other one by its DRM fourcc.
uint32_t drmFormatOf(uint32_t wlShmFormat)
{
    switch (wlShmFormat) {
    case 0:
        return fourcc('A', 'R', '2', '4');
    case 1:
        return fourcc('X', 'R', '2', '4');
    default:
        return wlShmFormat;
    }
}

void onBuffer(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride)
{
    shmFormat = format;
    frameWidth = width;
    frameHeight = height;
    dmabufOffered = false;
    reinterpret_cast<BufferHandler>(portalHandlers[Buffer])(data, frame, format, width, height, stride);
}

void onLinuxDmabuf(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height)
{
    dmabufOffered = true;
    reinterpret_cast<LinuxDmabufHandler>(portalHandlers[LinuxDmabuf])(data, frame, format, width, height);
}

void onBufferDone(void* data, wl_proxy* frame)
{
    if (!dmabufOffered)
        reinterpret_cast<LinuxDmabufHandler>(portalHandlers[LinuxDmabuf])(
            data, frame, drmFormatOf(shmFormat), frameWidth, frameHeight);
    reinterpret_cast<BufferDoneHandler>(portalHandlers[BufferDone])(data, frame);
}

} // namespace

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, Handler* implementation, void* data)
{
    using AddListener = int (*)(wl_proxy*, Handler*, void*);
    static const auto addListener = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    // Before version 3 the compositor offers no DMA-BUF at all, and the portal asks for none.
    if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0 && wl_proxy_get_version(proxy) >= 3) {
        portalHandlers = implementation;
        std::copy(implementation, implementation + FrameEventCount, frameHandlers);
        frameHandlers[Buffer] = reinterpret_cast<Handler>(&onBuffer);
        frameHandlers[LinuxDmabuf] = reinterpret_cast<Handler>(&onLinuxDmabuf);
        frameHandlers[BufferDone] = reinterpret_cast<Handler>(&onBufferDone);
        implementation = frameHandlers;
    }
    return addListener(proxy, implementation, data);
}
