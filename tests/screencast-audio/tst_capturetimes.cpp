// Capture instants of a source's sound from when its chunks arrive, against a
// simulated device: its clock may drift, its reader may be held up, and the
// server may lose sound.

#include "audio/AudioFormat.h"
#include "audio/CaptureTimes.h"

#include <QtTest>

#include <cmath>

using screencast::audio::CaptureTimes;
using screencast::audio::MicrosecondsPerFrame;

namespace {

constexpr int ChunkFrames = 960; // 20 ms, as the capture asks for

// What happens to the device's sound during a run.
struct Scenario {
    double driftPpm = 0.0; // positive: the device's clock runs slow
    double lostFromSeconds = -1.0; // the server drops sound from here...
    double lostSeconds = 0.0; // ...for this long
    double heldFromSeconds = -1.0; // the reader gets nothing from here...
    double heldSeconds = 0.0; // ...for this long, then all of it at once
};
} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestCaptureTimes : public QObject {
    Q_OBJECT

private slots:
    void chunksLandWhereTheyWereCaptured_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<double>("seconds");
        QTest::newRow("steady") << Scenario {} << 60.0;
        QTest::newRow("device clock 150 ppm slow") << Scenario { 150.0 } << 600.0;
        QTest::newRow("device clock 300 ppm fast") << Scenario { -300.0 } << 600.0;
        QTest::newRow("800 ms of sound lost") << Scenario { 0.0, 10.0, 0.8 } << 30.0;
        QTest::newRow("lost while drifting") << Scenario { 100.0, 200.0, 0.05 } << 400.0;
        QTest::newRow("reader held up for 2 s") << Scenario { 0.0, -1.0, 0.0, 10.0, 2.0 } << 30.0;
    }

    // Each chunk is placed within a few milliseconds of its capture, except in
    // the second after lost sound; consecutive chunks lie side by side but for
    // the loss and the drift corrections, a few milliseconds at most.
    void chunksLandWhereTheyWereCaptured()
    {
        QFETCH(Scenario, scenario);
        QFETCH(double, seconds);
        const double frameUs = MicrosecondsPerFrame * (1.0 + scenario.driftPpm * 1e-6);
        const double startUs = 1e9;
        CaptureTimes times;
        double worstErrorUs = 0.0;
        int gaps = 0;
        uint32_t jitterSeed = 1;
        for (int64_t chunk = 0;; ++chunk) {
            const double capturedUs = startUs + double(chunk * ChunkFrames) * frameUs;
            const double capturedSeconds = (capturedUs - startUs) / 1e6;
            if (capturedSeconds > seconds)
                break;
            if (capturedSeconds >= scenario.lostFromSeconds
                && capturedSeconds < scenario.lostFromSeconds + scenario.lostSeconds)
                continue;
            // Delivered when the chunk is complete, 2 to 7 ms later, or when the reader is free again.
            jitterSeed = jitterSeed * 1103515245u + 12345u;
            double arrivedUs = capturedUs + ChunkFrames * frameUs + 2000.0 + double((jitterSeed >> 16) % 5000);
            const double heldUntilUs = startUs + (scenario.heldFromSeconds + scenario.heldSeconds) * 1e6;
            if (capturedSeconds >= scenario.heldFromSeconds && arrivedUs < heldUntilUs)
                arrivedUs = heldUntilUs + double(chunk % 100);
            const double endBeforeUs = times.endUs();
            const double placedUs = times.place(ChunkFrames, int64_t(arrivedUs));
            // The first second finds the start; later the placement moves only for
            // lost sound, and by a few milliseconds to follow the device's clock.
            if (capturedSeconds >= 1.0 && std::abs(placedUs - endBeforeUs) > 2501.0)
                ++gaps;
            const bool settling = capturedSeconds < 1.0
                || (capturedSeconds >= scenario.lostFromSeconds
                    && capturedSeconds < scenario.lostFromSeconds + scenario.lostSeconds + 1.0);
            if (!settling)
                worstErrorUs = std::max(worstErrorUs, std::abs(placedUs - capturedUs));
        }
        QVERIFY2(worstErrorUs < 5000.0, qPrintable(QStringLiteral("%1 ms off").arg(worstErrorUs / 1000.0)));
        QCOMPARE(gaps, scenario.lostSeconds > 0.0 ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestCaptureTimes)
#include "tst_capturetimes.moc"
