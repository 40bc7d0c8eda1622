// A source's track from its chunks, as the capture places them: sound that comes
// side by side stays side by side while the capture follows a drifting device.

#include "audio/AudioFormat.h"
#include "audio/CaptureTimes.h"
#include "audio/TrackAssembler.h"
#include "output/RecordingClock.h"

#include <QtTest>

#include <cmath>

using namespace screencast::audio;
using screencast::RecordingClock;

namespace {

constexpr int ChunkFrames = 960;
// The device's frames carry their number, 1 up to this and round again, so
// that a gap (zeros), a repeated, a dropped or a misplaced frame shows.
constexpr int CountTo = 20000;
// The least time from a frame's capture to its delivery, which the capture
// cannot know and every placement carries.
constexpr double DeliveryUs = 2000.0;

} // namespace

class TestTrackAssembler : public QObject {
    Q_OBJECT

private slots:
    void soundStaysWholeAndInPlace_data()
    {
        QTest::addColumn<double>("driftPpm");
        QTest::newRow("steady") << 0.0;
        QTest::newRow("device clock 300 ppm slow") << 300.0;
        QTest::newRow("device clock 300 ppm fast") << -300.0;
    }

    // Two minutes of sound from a device whose clock drifts: no gap and no cut,
    // only single frames repeated or left out, and every frame within a few
    // milliseconds of where it was captured (a slow clock is followed a window late).
    void soundStaysWholeAndInPlace()
    {
        QFETCH(double, driftPpm);
        const double frameUs = MicrosecondsPerFrame * (1.0 + driftPpm * 1e-6);
        const int64_t startUs = 1000000000;
        const double firstCaptureUs = double(startUs) + 5000.0;
        RecordingClock clock;
        clock.start(startUs);
        TrackAssembler track(clock, 0);
        CaptureTimes times;
        std::vector<Sample> recorded;
        uint32_t jitterSeed = 1;
        for (int64_t chunk = 0; chunk < 120 * SampleRate / ChunkFrames; ++chunk) {
            std::vector<Sample> samples;
            for (int64_t frame = chunk * ChunkFrames; frame < (chunk + 1) * ChunkFrames; ++frame)
                samples.insert(samples.end(), 2, Sample(1 + frame % CountTo));
            // Delivered when the chunk is complete, 2 to 7 ms later.
            jitterSeed = jitterSeed * 1103515245u + 12345u;
            const double arrivedUs = firstCaptureUs + double((chunk + 1) * ChunkFrames) * frameUs + DeliveryUs
                + double((jitterSeed >> 16) % 5000);
            track.push(times.place(ChunkFrames, int64_t(arrivedUs)), samples.data(), ChunkFrames);
            if (chunk % 5 == 4) {
                const std::vector<Sample> taken = track.take(track.arrivedFrames());
                recorded.insert(recorded.end(), taken.begin(), taken.end());
            }
        }

        int breaks = 0;
        double worstOffsetUs = 0.0;
        // The capture finds the device's start within the first seconds.
        for (size_t frame = 5 * SampleRate; frame < recorded.size() / Channels; ++frame) {
            const int value = recorded[frame * Channels];
            const int step = (value - recorded[(frame - 1) * Channels] + CountTo) % CountTo;
            if (value == 0 || step > 2)
                ++breaks;
            // The device frame this is, and when it was captured.
            const double timelineUs = double(frame) * MicrosecondsPerFrame;
            const double rounds = std::round((timelineUs / frameUs - (value - 1)) / CountTo);
            const double capturedUs = firstCaptureUs - double(startUs) + (rounds * CountTo + value - 1) * frameUs;
            worstOffsetUs = std::max(worstOffsetUs, std::abs(timelineUs - DeliveryUs - capturedUs));
        }
        QCOMPARE(breaks, 0);
        QVERIFY2(worstOffsetUs < 4000.0, qPrintable(QStringLiteral("%1 ms off").arg(worstOffsetUs / 1000.0)));
    }
};

QTEST_GUILESS_MAIN(TestTrackAssembler)
#include "tst_trackassembler.moc"
