/*
 * Reads FFmpeg's relative clock in microseconds, for measuring intervals, not dates.
 */
#include "AudioFormat.h"

extern "C" {
#include <libavutil/time.h>
}

int64_t screencast::audio::MonotonicUs()
{
    return av_gettime_relative();
}
