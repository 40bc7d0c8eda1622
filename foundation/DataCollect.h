#pragma once

// Usage counters of the recording modes, one process-wide record.
class DataCollect {
public:
    static DataCollect* instanse();
    static void release();

    void incFullScreenCnt() { ++m_fullScreenCnt; }
    void incCustomCnt() { ++m_customCnt; }
    void incContinueCnt() { ++m_continueCnt; }
    void incMouseCnt() { ++m_mouseCnt; }
    void incDurationCnt() { ++m_durationCnt; }
    void incWebcamCnt() { ++m_webcamCnt; }

private:
    DataCollect() = default;

    static DataCollect* m_pInstance;

    int m_fullScreenCnt = 0;
    int m_customCnt = 0;
    int m_continueCnt = 0;
    int m_mouseCnt = 0;
    int m_durationCnt = 0;
    int m_webcamCnt = 0;
};
