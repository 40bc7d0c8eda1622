/*
 * Drives AVClipManager against a fake engine that records each call and returns results set in
 * advance. A typical test sets the results, creates a player on a host widget, calls the manager,
 * then compares its answers and the recorded calls. Results that come back later are simulated by
 * firing the engine's callbacks from another thread and watching the signals on SignalsTransfer.
 * The fake engine and RecordParameter are shared by the whole process, so both are put back before
 * each test.
 */
#include "FakeEngine.h"
#include "foundation/SignalsTransfer.h"
#include "library/AVClipManager.h"
#include "recorder/RecordParameter.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class TstAVClipManager : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Call counts and indexes such as value(0) refer to the current test only because the
        // recorded calls are dropped here.
        FakeEngine::instance().reset();
        RecordParameter::release();
    }

    void exportTypeFromSuffix_data();
    void exportTypeFromSuffix();
    void audioFormatTable_data();
    void audioFormatTable();
    void playersReplaceEachOther();
    void callsReachThePlayerInUse();
    void emptyAfterExportCancel();
    void audioExportReleasesThePlayerFirst();
    void failedConversionGivesNoPath();
    void adaptersEmitOnTheHub();
};

void TstAVClipManager::exportTypeFromSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("mp4") << "/t/a_clip.mp4" << int(OutputVideo_MP4);
    QTest::newRow("mov") << "/t/a_clip.mov" << int(OutputVideo_MOV);
    QTest::newRow("m4v") << "/t/a_clip.m4v" << int(OutputVideo_M4V);
    QTest::newRow("gif") << "/t/a_clip.gif" << int(OutputVideo_GIF);
    // Compared as written: capitals fall back to MP4.
    QTest::newRow("MOV") << "/t/a_clip.MOV" << int(OutputVideo_MP4);
    // A path that ends in its dot has an empty suffix and falls back to MP4 too.
    QTest::newRow("none") << "/t/a_clip." << int(OutputVideo_MP4);
}

void TstAVClipManager::exportTypeFromSuffix()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    // Declared before the manager so that it is destroyed after it: the player goes while its host
    // widget still exists.
    QWidget host;
    AVClipManager clips;
    clips.createVideoPlayer(QStringLiteral("/t/a.mp4"), &host);
    // The engine reports success as 0, which the manager turns into true. The result must be set
    // before the call that uses it.
    FakeEngine::instance().setResult(QStringLiteral("CAVPlayerObject::exportToFile"), 0);
    QVERIFY(clips.exportToFile(path));
    // value(0) gives a default EngineCall if nothing was recorded, so a missing call shows up as a
    // failed comparison and not as an index out of range.
    const EngineCall call = FakeEngine::instance().calls(QStringLiteral("CAVPlayerObject::exportToFile")).value(0);
    QCOMPARE(call.args.value(0).toString(), path);
    QCOMPARE(call.args.value(1).toInt(), type);
}

void TstAVClipManager::audioFormatTable_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("type");
    QTest::newRow("m4a") << int(RP_M4A) << "m4a" << int(OutputAudio_M4A);
    QTest::newRow("caf") << int(RP_CAF) << "caf" << int(OutputAudio_CAF);
    QTest::newRow("mp3") << int(RP_MP3) << "mp3" << int(OutputAudio_MP3);
    QTest::newRow("ogg") << int(RP_OGG) << "ogg" << int(OutputAudio_OGG);
    QTest::newRow("opus") << int(RP_OPUS) << "opus" << int(OutputAudio_OPUS);
    QTest::newRow("flac") << int(RP_FLAC) << "flac" << int(OutputAudio_FLAC);
    QTest::newRow("wma") << int(RP_WMA) << "wma" << int(OutputAudio_WMA);
    QTest::newRow("wav") << int(RP_WAV) << "wav" << int(OutputAudio_WAV);
    // Formats that are not audio fall back to mp3, for the extension as well as for the type given
    // to the converter.
    QTest::newRow("a video format") << int(RP_MOV) << "mp3" << int(OutputAudio_MP3);
    QTest::newRow("an image format") << int(RP_PNG) << "mp3" << int(OutputAudio_MP3);
}

void TstAVClipManager::audioFormatTable()
{
    QFETCH(int, format);
    QFETCH(QString, extension);
    QFETCH(int, type);
    // Format and quality are not arguments of AudioExport; it takes them from RecordParameter, so
    // they have to be in place before the export.
    RecordParameter::instance()->setUsedAudioFmt(RP_Format(format));
    RecordParameter::instance()->setAudioQuality(RP_Quality_High);
    QWidget host;
    AVClipManager clips;
    // The export needs a player: without one it returns an empty path and starts no converter.
    clips.createAudioPlayer(&host);
    const QString base = QStringLiteral("/t/.rec_clip.");
    // The base already ends in a dot and only the extension is appended: "/t/.rec_clip." and "caf"
    // give "/t/.rec_clip.caf".
    QCOMPARE(clips.AudioExport(base), base + extension);
    const EngineCall call = FakeEngine::instance().calls(QStringLiteral("scAudioConvert")).value(0);
    QCOMPARE(call.args, QVariantList({ base + extension, type, int(RP_Quality_High) }));
}

void TstAVClipManager::playersReplaceEachOther()
{
    FakeEngine& engine = FakeEngine::instance();
    QWidget host;
    {
        // The inner scope ends the manager's life before the last check, which shows that its
        // destructor lets go of the remaining player.
        AVClipManager clips;
        clips.createAudioPlayer(&host);
        clips.createVideoPlayer(QStringLiteral("/t/a.mp4"), &host);
        // At most one player lives at a time, so making the video player has to remove the audio
        // player.
        QCOMPARE(engine.liveObjects(QStringLiteral("CAudioPlayerObject")), 0);
        QCOMPARE(engine.liveObjects(QStringLiteral("CAVPlayerObject")), 1);
        clips.createVideoPlayer(QStringLiteral("/t/b.mp4"), &host);
        // The same holds for two of a kind: the count stays at 1 because the second video player
        // replaces the first.
        QCOMPARE(engine.liveObjects(QStringLiteral("CAVPlayerObject")), 1);
        clips.createAudioPlayer(&host);
        QCOMPARE(engine.liveObjects(QStringLiteral("CAVPlayerObject")), 0);
        QCOMPARE(engine.liveObjects(QStringLiteral("CAudioPlayerObject")), 1);
    }
    QCOMPARE(engine.liveObjects(QStringLiteral("CAudioPlayerObject")), 0);
}

void TstAVClipManager::callsReachThePlayerInUse()
{
    FakeEngine& engine = FakeEngine::instance();
    engine.setResult(QStringLiteral("CAudioPlayerObject::beginTrimming"), 0);
    engine.setResult(QStringLiteral("CAudioPlayerObject::setTrimBegin"), 0);
    // Any result other than 0 counts as failure. This 1 is why setTrimmEnd must return false below
    // while the two calls before it return true.
    engine.setResult(QStringLiteral("CAudioPlayerObject::setTrimEnd"), 1);
    QWidget host;
    AVClipManager clips;
    // With no player yet, the manager reports itself as paused.
    QVERIFY(clips.isPause());
    clips.createAudioPlayer(&host);
    QVERIFY(clips.beginTrimming());
    QVERIFY(clips.setTrimmBegin(1.5));
    QVERIFY(!clips.setTrimmEnd(9.0));
    clips.resume();
    QVERIFY(!clips.isPause());
    clips.Seek(2.0);
    clips.SetMicVolume(0.5f);
    clips.SetRanderVolume(0.25f);
    clips.pause();
    QVERIFY(clips.isPause());
    // Video-only operations have no audio player to reach.
    QVERIFY(!clips.exportToFile(QStringLiteral("/t/x.mp4")));
    // An audio player has no export to ask about, so the progress is a neutral 0.0 and no engine
    // call is made.
    QCOMPARE(clips.getExportProgress(), 0.0);
    clips.setControlsStyle(contralsStyle_Trimming);
    // The exact list also proves what is missing: isPause, exportToFile, getExportProgress and
    // setControlsStyle leave no entry for the audio player.
    QCOMPARE(engine.callNames().filter(QStringLiteral("CAudioPlayerObject::")),
        QStringList({ "CAudioPlayerObject::beginTrimming", "CAudioPlayerObject::setTrimBegin",
            "CAudioPlayerObject::setTrimEnd", "CAudioPlayerObject::resume", "CAudioPlayerObject::seek",
            "CAudioPlayerObject::setVolume", "CAudioPlayerObject::setVolume", "CAudioPlayerObject::pause" }));
    const QList<EngineCall> volumes = engine.calls(QStringLiteral("CAudioPlayerObject::setVolume"));
    // The first argument selects the track. SetMicVolume was called first and passes 1;
    // SetRanderVolume came second and passes 0.
    QCOMPARE(volumes.value(0).args.value(0).toInt(), 1);
    QCOMPARE(volumes.value(1).args.value(0).toInt(), 0);
}

void TstAVClipManager::emptyAfterExportCancel()
{
    FakeEngine& engine = FakeEngine::instance();
    // Set to succeed, so that the false expected from beginTrimming after the cancel points to the
    // absent player and not to a failing engine.
    engine.setResult(QStringLiteral("CAVPlayerObject::beginTrimming"), 0);
    engine.setResult(QStringLiteral("CAVPlayerObject::exportProgress"), 0.5);
    QWidget host;
    AVClipManager clips;
    clips.createVideoPlayer(QStringLiteral("/t/a.mp4"), &host);
    QCOMPARE(clips.getExportProgress(), 0.5);
    clips.exportCancel();
    // mid(1) skips the progress query made just above. The export has to be cancelled before the
    // player is released.
    QCOMPARE(engine.callNames().filter(QStringLiteral("CAVPlayerObject::")).mid(1),
        QStringList({ "CAVPlayerObject::cancelExport", "CAVPlayerObject::release" }));
    // From here the record holds only what happens after the cancel, which the final checks rely
    // on.
    engine.clearCalls();
    QVERIFY(!clips.beginTrimming());
    QVERIFY(!clips.exportToFile(QStringLiteral("/t/x.mp4")));
    QCOMPARE(clips.getExportProgress(), 0.0);
    QCOMPARE(clips.AudioExport(QStringLiteral("/t/a_clip.")), QString());
    // Cancelling an export is final for this manager: even a request for a new player must not
    // reach the engine, as the empty list below confirms.
    clips.createAudioPlayer(&host);
    clips.pause();
    QVERIFY(clips.isPause());
    clips.exportCancel();
    clips.deleteTempFile();
    // Nothing reached a player or a converter; the temporary files still go.
    QCOMPARE(engine.callNames().filter(QRegularExpression("Player|Convert")), QStringList());
    QCOMPARE(engine.callCount(QStringLiteral("DeleteAudioRecordTempFiles")), 1);
}

void TstAVClipManager::audioExportReleasesThePlayerFirst()
{
    FakeEngine& engine = FakeEngine::instance();
    engine.setResult(QStringLiteral("CAudioConvertObject::progress"), 42.0);
    QWidget host;
    AVClipManager clips;
    // No player has been created yet, so there is nothing to convert: the path is empty and the
    // converter is never asked for.
    QCOMPARE(clips.AudioExport(QStringLiteral("/t/a_clip.")), QString());
    QCOMPARE(engine.callCount(QStringLiteral("scAudioConvert")), 0);
    clips.createAudioPlayer(&host);
    QVERIFY(!clips.AudioExport(QStringLiteral("/t/a_clip.")).isEmpty());
    const QStringList names = engine.callNames();
    // indexOf returns -1 for a missing name, and -1 would pass the order check that follows, so
    // the release must first be shown to exist.
    QVERIFY(names.indexOf(QStringLiteral("CAudioPlayerObject::release")) >= 0);
    QVERIFY(
        names.indexOf(QStringLiteral("CAudioPlayerObject::release")) < names.indexOf(QStringLiteral("scAudioConvert")));
    // Progress comes from the converter that the successful export created, hence the check after
    // it.
    QCOMPARE(clips.getAudioConvertProgress(), 42.0);
}

void TstAVClipManager::failedConversionGivesNoPath()
{
    // Makes both factories return nothing: the first covers a converter that cannot be created,
    // the second a video player.
    FakeEngine::instance().setFactoryFails(QStringLiteral("scAudioConvert"));
    FakeEngine::instance().setFactoryFails(QStringLiteral("CreateAVPlayer"));
    QWidget host;
    AVClipManager clips;
    clips.createAudioPlayer(&host);
    // The player exists this time, so the empty path comes from the converter alone.
    QCOMPARE(clips.AudioExport(QStringLiteral("/t/a_clip.")), QString());
    QCOMPARE(clips.getAudioConvertProgress(), 0.0);
    // A player that could not be made leaves every operation neutral.
    clips.createVideoPlayer(QStringLiteral("/t/a.mp4"), &host);
    QVERIFY(!clips.beginTrimming());
    QVERIFY(!clips.exportToFile(QStringLiteral("/t/x.mp4")));
}

void TstAVClipManager::adaptersEmitOnTheHub()
{
    FakeEngine& engine = FakeEngine::instance();
    SignalsTransfer* hub = SignalsTransfer::instance();
    // The spies must be connected before any callback fires, since a signal emitted earlier would
    // not be counted.
    QSignalSpy status(hub, &SignalsTransfer::OnStatueChanged);
    QSignalSpy trimOk(hub, &SignalsTransfer::OnTrimOK);
    QSignalSpy trimCancel(hub, &SignalsTransfer::OnTrimCancel);
    QSignalSpy completed(hub, &SignalsTransfer::OnExportCompleted);
    QWidget host;
    AVClipManager clips;
    clips.createVideoPlayer(QStringLiteral("/t/a.mp4"), &host);
    QVERIFY(clips.exportToFile(QStringLiteral("/t/x.mp4")));
    // Fetched after both the player and the export have been started, because the two callbacks
    // used below belong to those steps.
    const FakeEngine::Callbacks callbacks = engine.callbacks();
    // QSignalSpy connects directly and records in the emitting thread, so the counts below need no
    // event loop.
    FakeEngine::fireFromThread([&] {
        callbacks.player->OnStatueChanged(AVPlayerItemStatus_ReadyToPlay);
        callbacks.player->OnTrimOK(1.25, 3.5);
        callbacks.player->OnTrimCancel();
        callbacks.player->OnStatueChanged(AVPlayerItemStatus_Failed);
        callbacks.playerExport->OnExportCompleted(true);
    });
    clips.createAudioPlayer(&host);
    // Starts the conversion whose callback is fired next; it needs the audio player created on the
    // line before.
    clips.AudioExport(QStringLiteral("/t/a_clip."));
    FakeEngine::fireFromThread([&] {
        // The converter reports a code: 0 becomes true on the hub, and another code such as 3
        // becomes false.
        engine.callbacks().audioConvert->OnComplete(0);
        engine.callbacks().audioConvert->OnComplete(3);
    });
    QCOMPARE(status.size(), 2);
    QCOMPARE(status.at(0).at(0).toInt(), 1);
    QCOMPARE(status.at(1).at(0).toInt(), 2);
    QCOMPARE(trimOk.size(), 1);
    QCOMPARE(trimOk.at(0), QVariantList({ 1.25, 3.5 }));
    QCOMPARE(trimCancel.size(), 1);
    // Video export and audio conversion share one completion signal, so one result from the first
    // and two from the second make three, in the order they were fired.
    QCOMPARE(completed.size(), 3);
    QCOMPARE(completed.at(0).at(0).toBool(), true);
    QCOMPARE(completed.at(1).at(0).toBool(), true);
    QCOMPARE(completed.at(2).at(0).toBool(), false);
}

QTEST_MAIN(TstAVClipManager)
#include "tst_avclipmanager.moc"
