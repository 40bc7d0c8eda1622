#pragma once

#include <cstdlib>
#include <memory>

namespace screencast {

// xcb hands out replies allocated with malloc; the caller frees them.
struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace screencast
