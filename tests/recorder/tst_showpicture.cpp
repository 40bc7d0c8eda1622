/*
 * Qt Test cases for the ShowPicture countdown, run on virtual time so that events can be compared
 * to the exact millisecond. runCountdown() starts a countdown, advances the clock and derives the
 * moment of an event from the fake engine's call counts and from showPicEnd. Clock and engine are
 * process-wide, so init() resets the engine and switches to virtual time before a test, and
 * cleanup() switches back.
 */
#include "FakeEngine.h"
#include "foundation/Clock.h"
#include "recorder/ShowPicture.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// When each countdown event happened, in milliseconds of virtual time after start().
struct Timeline {
    QList<qint64> pictures; // ShowPictureOnScreen, then each showPicture
    // -1 means not seen yet; the loop in runCountdown() tests for it to keep the first end.
    qint64 pictureEnd = -1;
    qint64 countdownEnd = -1;
};

// Runs the countdown on the virtual time, a millisecond at a time, so each event is placed exactly.
Timeline runCountdown(ShowPicture& countdown, int timeoutMs)
{
    FakeEngine& engine = FakeEngine::instance();
    Timeline timeline;
    qint64 elapsedMs = 0;
    QObject::connect(&countdown, &ShowPicture::showPicEnd, [&] { timeline.countdownEnd = elapsedMs; });
    countdown.start();
    // The limit turns a countdown that does not finish into a failed comparison, with countdownEnd
    // still -1, instead of an endless loop.
    while (timeline.countdownEnd < 0 && elapsedMs < timeoutMs) {
        // Raised before the advance, because showPicEnd fires inside it: an event due at 3500 is
        // stamped 3500, not 3499.
        ++elapsedMs;
        Clock::advance(1);
        const int shown = engine.callCount(QStringLiteral("ShowPictureOnScreen"))
            + engine.callCount(QStringLiteral("CPictureObject::showPicture"));
        // The counts just grow, so the list is filled up to the new total; two pictures in one
        // millisecond would get the same time twice.
        while (timeline.pictures.size() < shown)
            timeline.pictures.append(elapsedMs);
        if (timeline.pictureEnd < 0 && engine.callCount(QStringLiteral("CPictureObject::end")) > 0)
            timeline.pictureEnd = elapsedMs;
    }
    return timeline;
}
} // namespace

class TstShowPicture : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        FakeEngine::instance().reset();
        Clock::setVirtualTime(true);
    }
    void cleanup() { Clock::setVirtualTime(false); }

    void threePicturesInFiveSteps();
    void emptyFolderShowsNothing();
    void missingFolderEndsAtOnce();
};

void TstShowPicture::threePicturesInFiveSteps()
{
    QTemporaryDir folder;
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    for (const char* name : { "1.png", "2.png", "3.png" })
        QVERIFY(picture.save(folder.filePath(QString::fromLatin1(name))));

    // Five entries with "." and "..": a step every 600 ms, the third picture stays up to the fifth.
    ShowPicture countdown(folder.path(), nullptr);
    const Timeline timeline = runCountdown(countdown, 6000);
    // The entries share 3000 ms, here 3000 / 5 = 600 a step. The picture is ended on the fifth
    // step, at 5 x 600 = 3000, and showPicEnd follows 500 ms later.
    QCOMPARE(timeline.pictures, (QList<qint64> { 600, 1200, 1800 }));
    QCOMPARE(timeline.pictureEnd, 3000);
    QCOMPARE(timeline.countdownEnd, 3500);

    FakeEngine& engine = FakeEngine::instance();
    QCOMPARE(engine.calls(QStringLiteral("ShowPictureOnScreen")).first().args.first().toString(),
        folder.filePath(QStringLiteral("1.png")));
    // The first picture goes through ShowPictureOnScreen and the later ones through the picture
    // object, so index 0 here is the second file.
    const QList<EngineCall> others = engine.calls(QStringLiteral("CPictureObject::showPicture"));
    QCOMPARE(others.at(0).args.first().toString(), folder.filePath(QStringLiteral("2.png")));
    QCOMPARE(others.at(1).args.first().toString(), folder.filePath(QStringLiteral("3.png")));
    QCOMPARE(engine.calls(QStringLiteral("CPictureObject::end")).first().args.first().toInt(), 0);
    QCOMPARE(engine.liveObjects(QStringLiteral("CPictureObject")), 0);
}

void TstShowPicture::emptyFolderShowsNothing()
{
    QTemporaryDir folder;
    ShowPicture countdown(folder.path(), nullptr);
    QSignalSpy ended(&countdown, &ShowPicture::showPicEnd);
    // Two steps ("." and ".."), driven here instead of waiting 1.5 s for each.
    countdown.onShowPicture();
    QCOMPARE(ended.count(), 0);
    // The second entry is the last one and starts the closing delay of 500 ms: nothing at 499, the
    // signal at 500.
    countdown.onShowPicture();
    Clock::advance(499);
    QCOMPARE(ended.count(), 0);
    Clock::advance(1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("ShowPictureOnScreen")), 0);
}

void TstShowPicture::missingFolderEndsAtOnce()
{
    QTemporaryDir parent;
    ShowPicture countdown(parent.filePath(QStringLiteral("gone")), nullptr);
    QSignalSpy ended(&countdown, &ShowPicture::showPicEnd);
    countdown.start();
    // Even with nothing to show, the end is not signalled from inside start() but on a later turn
    // of the clock, so the caller is not re-entered.
    QCOMPARE(ended.count(), 0);
    Clock::advance(10);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("ShowPictureOnScreen")), 0);
}

QTEST_MAIN(TstShowPicture)
#include "tst_showpicture.moc"
