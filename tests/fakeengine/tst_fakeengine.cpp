/*
 * Checks the scriptable fake engine: callbacks fired from another thread, the log of calls, the
 * scripted answers and the pictures it writes. The engine's free functions and objects all report
 * to the one FakeEngine instance, so a test scripts that instance, calls the engine functions as
 * the program would, and then reads the log or the returned values. Because this state is shared,
 * it is reset before each test. The relay, adapter and receiver classes form the path that carries
 * an error from a worker thread to the main thread.
 */
#include "FakeEngine.h"

#include <QPointer>
#include <QThread>
#include <QtTest>

namespace {

// What the program's recorder adapter does: store, then signal; never touch widgets.
class ErrorRelay : public QObject {
    Q_OBJECT
signals:
    void errorOccurred(int code);
};

class RecorderAdapter : public CRecoderCallback {
public:
    explicit RecorderAdapter(ErrorRelay& relay)
        : m_relay(relay)
    {
    }
    void OnError(SRErrorCode code) override
    {
        // The test reads this right after fireFromThread returns, so it relies on the callback
        // having run by then.
        m_callingThread = QThread::currentThread();
        // Emitted on the calling thread; with a queued connection the code is copied into an event
        // for the receiver's thread.
        emit m_relay.errorOccurred(code);
    }
    void OnRecordingRegionBeginDrag() override { }
    void OnRecordingRegionEndDrag(CRect) override { }

    QThread* m_callingThread = nullptr;

private:
    ErrorRelay& m_relay;
};

class ErrorReceiver : public QObject {
    Q_OBJECT
public slots:
    void onError(int code)
    {
        m_code = code;
        m_thread = QThread::currentThread();
    }

public:
    int m_code = 0;
    QThread* m_thread = nullptr;
};

} // namespace

class TestFakeEngine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so scripted answers and logged calls do not
    // leak from one into the next.
    void init() { FakeEngine::instance().reset(); }

    void callbackFiredOnAWorkerThreadReachesAQueuedReceiverOnTheUiThread()
    {
        ErrorRelay relay;
        RecorderAdapter adapter(relay);
        ErrorReceiver receiver;
        connect(&relay, &ErrorRelay::errorOccurred, &receiver, &ErrorReceiver::onError, Qt::QueuedConnection);

        // Declared after the adapter and therefore destroyed before it, so the recorder does not
        // outlive its callback.
        CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&adapter, OutputVideo_MP4, QStringLiteral("/tmp/x.mp4"),
            VideoOpt(), AudioOpt(), MouseOpt(), false, WindowListOption_None);
        QVERIFY(recorder);
        CRecoderCallback* stored = FakeEngine::instance().callbacks().recoder;
        QCOMPARE(stored, static_cast<CRecoderCallback*>(&adapter));

        FakeEngine::fireFromThread([stored] { stored->OnError(SRError_WriteFile); });
        QVERIFY(adapter.m_callingThread);
        QVERIFY(adapter.m_callingThread != QThread::currentThread());
        QCOMPARE(receiver.m_code, 0); // queued: nothing ran yet

        // Runs the event loop while it waits, which is what lets the queued call reach the
        // receiver.
        QTRY_COMPARE(receiver.m_code, int(SRError_WriteFile));
        QCOMPARE(receiver.m_thread, QCoreApplication::instance()->thread());
    }

    void callsAndObjectOperationsAreLoggedInOrderAndReleasesCounted()
    {
        FakeEngine& fake = FakeEngine::instance();
        VideoOpt video;
        video.capture = CRect { 0, 0, 640, 480 };
        video.frameRate = 30;
        {
            CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(nullptr, OutputVideo_MOV,
                QStringLiteral("/tmp/a.mov"), video, AudioOpt(), MouseOpt(), true, WindowListOption_Include);
            recorder->start();
            recorder->pause();
            // Must be read inside the block: the holder releases the recorder at the closing
            // brace, which brings the count to 0 and adds the final log entry.
            QCOMPARE(fake.liveObjects("CScreenRecoderObject"), 1);
        }
        QCOMPARE(fake.liveObjects("CScreenRecoderObject"), 0);
        QCOMPARE(fake.callNames(),
            QStringList({ "scVideoRecord", "CScreenRecoderObject::start", "CScreenRecoderObject::pause",
                "CScreenRecoderObject::release" }));
        const EngineCall call = fake.calls("scVideoRecord").first();
        // The logged arguments leave out the callback, so index 0 is the output format, 1 the
        // path, 2 the video options, 5 the flag and 6 the window list option.
        QCOMPARE(call.args.at(0).toInt(), int(OutputVideo_MOV));
        QCOMPARE(call.args.at(1).toString(), QStringLiteral("/tmp/a.mov"));
        QCOMPARE(call.args.at(2).value<VideoOpt>().capture, video.capture);
        QCOMPARE(call.args.at(2).value<VideoOpt>().frameRate, 30);
        QCOMPARE(call.args.at(5).toBool(), true);
        QCOMPARE(call.args.at(6).toInt(), int(WindowListOption_Include));
    }

    void scriptedAnswersFailuresAndLists()
    {
        FakeEngine& fake = FakeEngine::instance();
        // The cast comes before the shift because 5 << 30 is 5368709120, too large for a 32-bit
        // int.
        fake.setResult("GetFileSystemFreeSize", qint64(5) << 30);
        // An answer tied to an argument wins over the general one: "/full" gives 0, while "/tmp"
        // still gets the general size.
        fake.setResultFor("GetFileSystemFreeSize", "/full", qint64(0));
        fake.setResultFor("IsWindowVisible", 9, true);
        fake.setFactoryFails("OpenCamera");
        fake.setCodecs(OutputVideo_MP4, { RP_H264, 7 }, { AudioCodec_AAC });
        fake.setWindows({ WindowItem { 7, "Editor", "editor", 0, 0 } });
        // A list set for one kind of search applies to that kind alone; the recordable search
        // below still gets the general list with window 7.
        fake.setWindows(WindowFind_AllTopLevel, { WindowItem { 9, "Webcam Recorder", "app", 0, 0 } });

        QCOMPARE(GetFileSystemFreeSize("/tmp"), qint64(5) << 30);
        QCOMPARE(GetFileSystemFreeSize("/full"), qint64(0));
        QVERIFY(IsWindowVisible(9));
        QVERIFY(!IsWindowVisible(7));
        QVERIFY(!OpenCamera(nullptr, nullptr, "cam", true));
        // A factory told to fail returns null, but the call is logged all the same.
        QCOMPARE(fake.callCount("OpenCamera"), 1);

        const int* codecs = GetAVFormatCodecs(OutputVideo_MP4);
        QVERIFY(codecs);
        // The array holds the video codecs, a 0, the audio codecs and a closing 0: two video codes
        // and one audio code make five ints.
        QCOMPARE(QVector<int>(codecs, codecs + 5), QVector<int>({ RP_H264, 7, 0, AudioCodec_AAC, 0 }));
        QVERIFY(!GetAVFormatCodecs(OutputVideo_MOV));

        CBasePtr<CWindowListObject> ordinary = scFindWindow(WindowFind_Recordable);
        CBasePtr<CWindowListObject> topLevel = scFindWindow(WindowFind_AllTopLevel);
        QCOMPARE(ordinary->count(), 1);
        QCOMPARE(ordinary->item(0).id, 7u);
        QCOMPARE(topLevel->item(0).windowName, QStringLiteral("Webcam Recorder"));
        // The list has one window, so index 5 is out of range and yields an item with id 0.
        QCOMPARE(topLevel->item(5).id, 0u);
    }

    void picturesAreWrittenOnlyWhenTheAnswerIsSuccess()
    {
        QTemporaryDir dir;
        const QString written = dir.filePath("still.png");
        const QString refused = dir.filePath("refused.png");
        CBasePtr<CImageCaptureObject> capture = CreateImageCapture(nullptr);
        QCOMPARE(capture->save(ImageFile_PNG, written), 0);
        QVERIFY(!QImage(written).isNull());

        // The answer is tied to the PNG format, not to a path, so it would also refuse the first
        // save; that one has to run before this line.
        FakeEngine::instance().setResultFor("CImageCaptureObject::save", ImageFile_PNG, -1);
        QCOMPARE(capture->save(ImageFile_PNG, refused), -1);
        QVERIFY(!QFile::exists(refused));
    }
};

QTEST_GUILESS_MAIN(TestFakeEngine)
#include "tst_fakeengine.moc"
