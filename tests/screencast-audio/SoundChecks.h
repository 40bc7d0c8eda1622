#pragma once

// What the sound tests check of a recording: its errors and its tones.

#include "MediaAnalysis.h"
#include "engine/ScreenCast.h"

#include <QtTest>

#include <atomic>

namespace soundchecks {

// Counts the errors a recording reports, from whichever thread.
class ErrorLog : public CRecoderCallback {
public:
    void OnError(SRErrorCode code) override
    {
        ++count;
        last = code;
    }
    void OnRecordingRegionBeginDrag() override { }
    void OnRecordingRegionEndDrag(CRect) override { }

    std::atomic<int> count { 0 };
    std::atomic<int> last { 0 };
};

// The sound holds one tone of the frequency, as long as wanted within 100 ms, at
// the engine's rate. A player the machine starves plays the tone with silence
// between: what counts is where it played.
inline void verifyTone(const mediaanalysis::Sound& sound, double frequencyHzWanted, double secondsWanted)
{
    QCOMPARE(sound.sampleRate, 48000);
    const mediaanalysis::Stretch tone = mediaanalysis::loudStretch(sound);
    QVERIFY2(!tone.isEmpty(), "the sound is silent");
    const double playedS = mediaanalysis::totalSeconds(mediaanalysis::loudRuns(sound, tone));
    QVERIFY2(qAbs(playedS - secondsWanted) < 0.1,
        qPrintable(
            QStringLiteral("%1 s of tone in %2 s, %3 s wanted").arg(playedS).arg(tone.seconds()).arg(secondsWanted)));
    const double frequency = mediaanalysis::frequencyHz(sound, tone);
    QVERIFY2(qAbs(frequency - frequencyHzWanted) < frequencyHzWanted * 0.02,
        qPrintable(QStringLiteral("%1 Hz, %2 Hz wanted").arg(frequency).arg(frequencyHzWanted)));
}

} // namespace soundchecks
