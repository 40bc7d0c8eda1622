#include "FakeEngine.h"
#include "recorder/ShowPicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// When each countdown event happened, in milliseconds after start(), polled every few milliseconds.
struct Timeline {
    QList<qint64> pictures; // ShowPictureOnScreen, then each showPicture
    qint64 pictureEnd = -1;
    qint64 countdownEnd = -1;
};

Timeline runCountdown(ShowPicture& countdown, int timeoutMs)
{
    FakeEngine& engine = FakeEngine::instance();
    Timeline timeline;
    QElapsedTimer clock;
    QObject::connect(&countdown, &ShowPicture::showPicEnd, [&] { timeline.countdownEnd = clock.elapsed(); });
    clock.start();
    countdown.start();
    while (timeline.countdownEnd < 0 && clock.elapsed() < timeoutMs) {
        QTest::qWait(5);
        const int shown = engine.callCount(QStringLiteral("ShowPictureOnScreen"))
            + engine.callCount(QStringLiteral("CPictureObject::showPicture"));
        while (timeline.pictures.size() < shown)
            timeline.pictures.append(clock.elapsed());
        if (timeline.pictureEnd < 0 && engine.callCount(QStringLiteral("CPictureObject::end")) > 0)
            timeline.pictureEnd = clock.elapsed();
    }
    return timeline;
}

// Timers fire late under load, and early by no more than the clock's grain.
bool near(qint64 actual, qint64 expected)
{
    return actual >= expected - 10 && actual <= expected + 400;
}
} // namespace

class TstShowPicture : public QObject {
    Q_OBJECT
private slots:
    void init() { FakeEngine::instance().reset(); }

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
    QCOMPARE(timeline.pictures.size(), 3);
    QVERIFY2(near(timeline.pictures[0], 600), qPrintable(QString::number(timeline.pictures[0])));
    QVERIFY2(near(timeline.pictures[1], 1200), qPrintable(QString::number(timeline.pictures[1])));
    QVERIFY2(near(timeline.pictures[2], 1800), qPrintable(QString::number(timeline.pictures[2])));
    QVERIFY2(near(timeline.pictureEnd, 3000), qPrintable(QString::number(timeline.pictureEnd)));
    QVERIFY2(timeline.countdownEnd - timeline.pictureEnd >= 480, qPrintable(QString::number(timeline.countdownEnd)));

    FakeEngine& engine = FakeEngine::instance();
    QCOMPARE(engine.calls(QStringLiteral("ShowPictureOnScreen")).first().args.first().toString(),
        folder.filePath(QStringLiteral("1.png")));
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
    countdown.onShowPicture();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(ended.wait(2000));
    QVERIFY(clock.elapsed() >= 480);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("ShowPictureOnScreen")), 0);
}

void TstShowPicture::missingFolderEndsAtOnce()
{
    QTemporaryDir parent;
    ShowPicture countdown(parent.filePath(QStringLiteral("gone")), nullptr);
    QSignalSpy ended(&countdown, &ShowPicture::showPicEnd);
    countdown.start();
    QCOMPARE(ended.count(), 0);
    QVERIFY(ended.wait(400));
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("ShowPictureOnScreen")), 0);
}

QTEST_MAIN(TstShowPicture)
#include "tst_showpicture.moc"
