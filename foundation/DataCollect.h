#pragma once

#include "Singleton.h"

// Usage counters of the recording modes, one process-wide record.
class DataCollect : private Singleton<DataCollect> {
public:
    // The record's own name for instance().
    static DataCollect* instanse();
    using Singleton::release;

    void incFullScreenCnt() { ++m_fullScreenCnt; }
    void incCustomCnt() { ++m_customCnt; }
    void incContinueCnt() { ++m_continueCnt; }
    void incMouseCnt() { ++m_mouseCnt; }
    void incDurationCnt() { ++m_durationCnt; }
    void incWebcamCnt() { ++m_webcamCnt; }

private:
    DataCollect() = default;

    friend class Singleton<DataCollect>;

    int m_fullScreenCnt = 0;
    int m_customCnt = 0;
    int m_continueCnt = 0;
    int m_mouseCnt = 0;
    int m_durationCnt = 0;
    int m_webcamCnt = 0;
};
