/*
 * Checks how the recording settings are read from the application store, corrected while loading,
 * kept in memory and written back, and then the time limit, rectangle placement and display lookup
 * built on them. RecordParameter loads many keys when instance() first creates it, so tests of
 * loading write to the store first and ask for the instance afterwards; release() followed by
 * instance() forces another load. Other keys are read from the store at each call, and their tests
 * write after the instance exists. Each test starts from a reset store and a fake engine with two
 * displays and MOV support.
 */
#include "RecorderTestSupport.h"

#include <QtTest>

namespace {
// One row of a comparison table. QVariant lets numbers, switches, times and rectangles share a
// list; enums are cast to int and colours given by name, so both sides hold plain comparable
// types.
struct Expectation {
    const char* what;
    QVariant actual;
    QVariant expected;
};

// The first mismatch leaves this helper, so later rows of the table go unreported, while the
// calling test carries on after the call. The arg() call with several arguments replaces all
// places at once, so a "%2" inside a value would not be taken for a place. Rectangles print as
// empty text, because QVariant has no string form for QRect.
void compareAll(const QList<Expectation>& expectations)
{
    for (const Expectation& e : expectations)
        QVERIFY2(e.actual == e.expected,
            qPrintable(QStringLiteral("%1: got %2, expected %3")
                           .arg(QLatin1String(e.what), e.actual.toString(), e.expected.toString())));
}

// Writes past RecordParameter, as some other part of the program would, so a test can tell loaded
// values from those read live.
void store(const QString& key, const QVariant& value)
{
    RySettings::setApplicationParam(key, value);
}
} // namespace

class TstRecordParameter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshStoreGivesDefaults();
    void videoFormatDefaultFollowsEngine_data();
    void videoFormatDefaultFollowsEngine();
    void loadNormalises_data();
    void loadNormalises();
    void storedEnumsLoad_data();
    void storedEnumsLoad();
    void settersPersistAcrossReload();
    void setVideoOptStoresUnchanged();
    void soundSwitchesFollowContent();
    void storeBackedKeysSeeOutsideWrites();
    void cameraPosStoredAsPointReadsZero();
    void keepRatioTakesCurrentRectangle();
    void needStopRecord_data();
    void needStopRecord();
    void fixVideoRect_data();
    void fixVideoRect();
    void useDisplayIndex_data();
    void useDisplayIndex();

private:
    QTemporaryDir m_work;
};

// Leaves RecordParameter alone, so a test can still fill the store or change the engine before the
// first instance() loads.
void TstRecordParameter::init()
{
    resetRecorderWorld(m_work);
    setTwoDisplays();
    // MOV has to be available here: the default video format depends on it, and several tests
    // expect that default.
    FakeEngine::instance().setCodecs(OutputVideo_MOV, { RP_H264, RP_HEVC }, { AudioCodec_AAC });
}

void TstRecordParameter::cleanup()
{
    resetRecorderWorld(m_work);
}

// Nothing is stored, so each value is the fallback. The rectangle with corners (0, 0) and (-1, -1)
// is Qt's null rectangle, 0 wide and 0 high, since QRect counts its right and bottom edges as
// inside. The engine's speaker delay is the user's delay plus a base of -85, so 0 gives -85.
void TstRecordParameter::freshStoreGivesDefaults()
{
    RecordParameter* p = RecordParameter::instance();
    compareAll({
        { "frame rate", p->getVideoFrameRate(), 30 },
        { "quality", int(p->getVideoQuality()), 3 },
        { "codec", int(p->getVideoCodecType()), 1 },
        { "rectangle", p->getVideoRect(), QRect(QPoint(0, 0), QPoint(-1, -1)) },
        { "keep ratio", p->iskeepRatio(), false },
        { "video format", int(p->usedVideoFmt()), 1 },
        { "audio quality", int(p->getAudioQuality()), 3 },
        { "audio format", int(p->usedAudioFmt()), 7 },
        { "image format", int(p->usedImgFmt()), 12 },
        { "click effect", int(p->getMouseclick()), 1 },
        { "record cursor", p->isMouseEnable(), true },
        { "indicate", p->isMouseAlwaysShow(), true },
        { "normal colour", p->getMouseNormalColor().name(), QStringLiteral("#d9252b") },
        { "click colour", p->getMouseClickColor().name(), QStringLiteral("#ffb517") },
        { "webcam position", int(p->getCameraDefaultPos()), 2 },
        { "timer", p->timerEnable(), false },
        { "timer duration null", p->timerDuration().isNull(), true },
        { "timer end action", int(p->timerStopEvent()), 0 },
        { "timer repeat", p->TimerRepeat(), false },
        { "window mode", p->getWindowModle(), 1 },
        { "video switch", p->getVideoEnable(), false },
        { "microphone", p->getMicEnable(), false },
        { "system sound", p->getSysAudioEnable(), false },
        { "webcam switch", p->getCamerastream(), false },
        { "move region", p->getMoveRegion(), false },
        { "beep", p->isBeep(), false },
        { "auto save", p->isAutoSave(), false },
        { "hide float", p->isHideFloat(), false },
        { "hide desktop", p->isHideDesktop(), false },
        { "hide taskbar", p->isHideTaskbar(), false },
        { "follow theme", p->isFollowTheme(), false },
        { "mini", p->isMini(), false },
        { "close when close", p->isCloseWhenClose(), false },
        { "exclude bar", p->isExcludeFloatBar(), true },
        { "countdown", p->isCountDown(), true },
        { "boundary", p->isShowBoundary(), true },
        { "hide main", p->isHideMainWhenScreenshot(), true },
        { "speaker delay", p->getSpeakerDelay(), 0 },
        { "engine speaker delay", p->getSpeakerDelayWithBase(), -85 },
        { "display", p->getUseDisplayIndex(), 0 },
        { "recording flag", bool(p->m_bRecording), false },
        { "bar hidden flag", bool(p->m_bBarHidden), false },
        { "previewing flag", bool(p->m_bPreviewing), false },
        { "paused flag", bool(p->m_bPaused), false },
    });
}

// The fallback format is not a constant: it is picked by asking the engine what it can write.
void TstRecordParameter::videoFormatDefaultFollowsEngine_data()
{
    QTest::addColumn<bool>("engineWritesMov");
    QTest::addColumn<int>("expected");
    QTest::newRow("MOV available") << true << 1;
    // Not a format of the list: the recorder writes it as MP4.
    QTest::newRow("no MOV") << false << 17;
}

void TstRecordParameter::videoFormatDefaultFollowsEngine()
{
    QFETCH(bool, engineWritesMov);
    QFETCH(int, expected);
    // Drops the codecs that init() set, so that the second row meets an engine without MOV. This
    // must come before instance().
    FakeEngine::instance().reset();
    if (engineWritesMov)
        FakeEngine::instance().setCodecs(OutputVideo_MOV, { RP_H264 }, { AudioCodec_AAC });
    QCOMPARE(int(RecordParameter::instance()->usedVideoFmt()), expected);
}

// Each row stores one key but checks both values, so the untouched one must show its default: 30
// for the frame rate, 3 for the quality. Qualities 0 to 6 are the valid range, tested at both ends
// and just outside; a value outside becomes 3 instead of being clamped to the nearest end.
void TstRecordParameter::loadNormalises_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("loadedFrameRate");
    QTest::addColumn<int>("loadedQuality");
    QTest::newRow("frame rate 0") << "VideoFrameRate" << QVariant(0) << 30 << 3;
    QTest::newRow("frame rate 24 kept") << "VideoFrameRate" << QVariant(24) << 24 << 3;
    QTest::newRow("quality 7") << "VideoQuality" << QVariant(7) << 30 << 3;
    QTest::newRow("quality 99") << "VideoQuality" << QVariant(99) << 30 << 3;
    QTest::newRow("quality -1") << "VideoQuality" << QVariant(-1) << 30 << 3;
    QTest::newRow("quality 0 kept") << "VideoQuality" << QVariant(0) << 30 << 0;
    QTest::newRow("quality 6 kept") << "VideoQuality" << QVariant(6) << 30 << 6;
}

void TstRecordParameter::loadNormalises()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, loadedFrameRate);
    QFETCH(int, loadedQuality);
    // Must precede instance(): these keys are corrected during loading, and a later write would
    // not be seen by the loaded object.
    store(key, stored);
    RecordParameter* p = RecordParameter::instance();
    QCOMPARE(p->getVideoFrameRate(), loadedFrameRate);
    QCOMPARE(int(p->getVideoQuality()), loadedQuality);
}

// Rows marked "kept" hold valid numbers that must survive loading; the others must fall back to
// the default of their own key. Video format 17 is the highest accepted and 18 is already refused.
// The fallback to RP_MOV relies on the MOV support set in init().
void TstRecordParameter::storedEnumsLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("loaded");
    QTest::newRow("video format 17 kept") << "VideoFormat" << QVariant(17) << 17;
    QTest::newRow("video format 18") << "VideoFormat" << QVariant(18) << int(RP_MOV);
    QTest::newRow("video format -1") << "VideoFormat" << QVariant(-1) << int(RP_MOV);
    QTest::newRow("audio format 99") << "AudioFormat" << QVariant(99) << int(RP_MP3);
    QTest::newRow("image format 16 kept") << "ImageFormat" << QVariant(16) << 16;
    QTest::newRow("image format 1000") << "ImageFormat" << QVariant(1000) << int(RP_PNG);
    QTest::newRow("end action 3 kept") << "TimerStopEvent" << QVariant(3) << 3;
    QTest::newRow("end action 7") << "TimerStopEvent" << QVariant(7) << 0;
    QTest::newRow("end action -1") << "TimerStopEvent" << QVariant(-1) << 0;
    QTest::newRow("codec 5 kept") << "VideoCodec" << QVariant(5) << int(RP_GIFCodec);
    QTest::newRow("codec 99") << "VideoCodec" << QVariant(99) << int(RP_H264);
    QTest::newRow("mouse click 2 kept") << "MouseOpt/MouseClick" << QVariant(2) << int(RP_MouseClick_Blink);
    QTest::newRow("mouse click 9") << "MouseOpt/MouseClick" << QVariant(9) << int(RP_MouseClick_Show);
    QTest::newRow("camera position 4 kept") << "CameraPos" << QVariant(4) << int(RP_Pos_BottomRight);
    QTest::newRow("camera position -3") << "CameraPos" << QVariant(-3) << int(RP_Pos_Center);
}

void TstRecordParameter::storedEnumsLoad()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, loaded);
    store(key, stored);
    RecordParameter* p = RecordParameter::instance();
    // All getters are read and the row's key picks one result. QMap::value() gives 0 for an
    // unknown key, which some rows expect as their answer, so a key added to the data must be
    // added here too.
    const QMap<QString, int> read { { "VideoFormat", p->usedVideoFmt() }, { "AudioFormat", p->usedAudioFmt() },
        { "ImageFormat", p->usedImgFmt() }, { "TimerStopEvent", p->timerStopEvent() },
        { "VideoCodec", p->getVideoCodecType() }, { "MouseOpt/MouseClick", p->getMouseclick() },
        { "CameraPos", p->getCameraDefaultPos() } };
    QCOMPARE(read.value(key), loaded);
}

// Sets one group of values that reach the store and one that does not, then reloads and tells them
// apart. The switches are set against their defaults, for instance the cursor to false where a
// fresh store gives true, so a lost write can't pass as success.
void TstRecordParameter::settersPersistAcrossReload()
{
    RecordParameter* p = RecordParameter::instance();
    p->setUsedVideoFmt(RP_GIF);
    p->setUsedAudioFmt(RP_FLAC);
    p->setUsedImgFmt(RP_JPG);
    p->setAudioQuality(RP_Quality_Lossless);
    p->setMouseRecorder(false);
    p->setMouseShow(false);
    p->setMouseClick(RP_MouseClick_Blink);
    // The click colour comes first and the normal colour second; the two checks after the reload
    // depend on this order.
    p->setMouseColor(QColor(QStringLiteral("#102030")), QColor(QStringLiteral("#405060")));
    p->setTimerEnable(true);
    p->setTimerDuration(QTime(0, 1, 30));
    p->setTimerStopEvent(RecStop_Sleep);
    p->setTimerRepeat(true);
    // In memory only: gone after a reload.
    p->setVideoRect(QRect(5, 6, 70, 80));
    p->setWindowRecord(true);
    p->setAroundMouse(true);

    // From here on p from above must not be used; it is fetched again, and the new object knows
    // just what the store holds.
    RecordParameter::release();
    p = RecordParameter::instance();
    compareAll({
        { "video format", int(p->usedVideoFmt()), int(RP_GIF) },
        { "audio format", int(p->usedAudioFmt()), int(RP_FLAC) },
        { "image format", int(p->usedImgFmt()), int(RP_JPG) },
        { "audio quality", int(p->getAudioQuality()), int(RP_Quality_Lossless) },
        { "record cursor", p->isMouseEnable(), false },
        { "indicate", p->isMouseAlwaysShow(), false },
        { "click", int(p->getMouseclick()), int(RP_MouseClick_Blink) },
        { "click colour", p->getMouseClickColor().name(), QStringLiteral("#102030") },
        { "normal colour", p->getMouseNormalColor().name(), QStringLiteral("#405060") },
        { "timer", p->timerEnable(), true },
        { "duration", p->timerDuration(), QTime(0, 1, 30) },
        { "end action", int(p->timerStopEvent()), int(RecStop_Sleep) },
        { "repeat", p->TimerRepeat(), true },
        { "rectangle from store", p->getVideoRect(), QRect(QPoint(0, 0), QPoint(-1, -1)) },
        { "window record", p->isWindowRecord(), false },
        { "around mouse", p->isAroundMouse(), false },
    });
}

// The setter does not correct its input: a frame rate of 0 is stored and returned as 0. The
// correction happens at the next load, which turns it into 30, while the valid codec and quality
// come back as they were set.
void TstRecordParameter::setVideoOptStoresUnchanged()
{
    RecordParameter::instance()->setVideoOpt(0, RP_ProRes422, RP_Quality_Highest);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("VideoFrameRate")).toInt(), 0);
    QCOMPARE(RecordParameter::instance()->getVideoFrameRate(), 0);
    RecordParameter::release();
    QCOMPARE(RecordParameter::instance()->getVideoFrameRate(), 30);
    QCOMPARE(int(RecordParameter::instance()->getVideoCodecType()), int(RP_ProRes422));
    QCOMPARE(int(RecordParameter::instance()->getVideoQuality()), int(RP_Quality_Highest));
}

// The microphone and system sound switches exist twice in the store, under "Audio/" and "Video/".
// chooseVideoContent() decides which pair the getters and setters use.
void TstRecordParameter::soundSwitchesFollowContent()
{
    RecordParameter* p = RecordParameter::instance();
    p->chooseVideoContent(false);
    p->setMicEnable(true);
    p->setSysAudioEnable(true);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Audio/MicEnable")).toBool(), true);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Audio/AudioEnable")).toBool(), true);
    // An invalid QVariant means that the key was never written. Testing toBool() would not show
    // this, as a stored false and a missing key both give false.
    QVERIFY(!RySettings::applicationParam(QStringLiteral("Video/MicEnable")).isValid());
    QVERIFY(!RySettings::applicationParam(QStringLiteral("Video/AudioEnable")).isValid());

    p->chooseVideoContent(true);
    QCOMPARE(p->getMicEnable(), false);
    QCOMPARE(p->getSysAudioEnable(), false);
    // Written behind the object's back and seen by the next getter call, so this switch is read
    // live and not cached at loading.
    store(QStringLiteral("Video/MicEnable"), true);
    QCOMPARE(p->getMicEnable(), true);

    // The audio mode records no picture and keeps the display switch of the video modes.
    p->setVideoEnable(true);
    p->chooseVideoContent(false);
    QCOMPARE(p->getVideoEnable(), false);
    // In audio mode this must not touch the kept switch: the true set before comes back once video
    // content is chosen again.
    p->setVideoEnable(false);
    p->chooseVideoContent(true);
    QCOMPARE(p->getVideoEnable(), true);
}

// The reverse order of the loading tests: the instance exists first and the store changes
// afterwards. These getters must return the new values without a reload.
void TstRecordParameter::storeBackedKeysSeeOutsideWrites()
{
    RecordParameter* p = RecordParameter::instance();
    store(QStringLiteral("excludeFloatBar"), false);
    store(QStringLiteral("SpeakerDelay"), -200);
    store(QStringLiteral("WindowModle"), 3);
    QCOMPARE(p->isExcludeFloatBar(), false);
    // -200 from the store plus the base of -85.
    QCOMPARE(p->getSpeakerDelayWithBase(), -285);
    QCOMPARE(p->getWindowModle(), 3);
    // The other direction: the setter writes to the store at once, with no release() needed.
    p->setCountDown(false);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CountDown")).toBool(), false);
}

// A QPoint can't be turned into a number, so reading it as an int gives 0. That 0 is accepted as a
// position and does not become the default 2 that an empty store gives.
void TstRecordParameter::cameraPosStoredAsPointReadsZero()
{
    store(QStringLiteral("CameraPos"), QPoint(300, 200));
    QCOMPARE(int(RecordParameter::instance()->getCameraDefaultPos()), 0);
}

// The ratio is taken at the moment keeping it is switched on. Setting a rectangle alone leaves it
// at 0.0; setKeepRatio(true) then computes width by height, here 1600 / 900, about 1.78. The last
// check shows that the switch is not written under "Application/isRatio".
void TstRecordParameter::keepRatioTakesCurrentRectangle()
{
    RecordParameter* p = RecordParameter::instance();
    QCOMPARE(p->getRatio(), 0.0); // the null rectangle has no ratio
    p->setVideoRect(QRect(0, 0, 1600, 900));
    QCOMPARE(p->getRatio(), 0.0);
    p->setKeepRatio(true);
    QVERIFY(p->iskeepRatio());
    QCOMPARE(p->getRatio(), 1600.0 / 900.0);
    QVERIFY(!RySettings::applicationParam(QStringLiteral("Application/isRatio")).isValid());
}

// The limit is inclusive: 1:30 is 90 seconds, so 89 goes on while 90 and 91 stop. Two hours are
// 7200 seconds, so 7199 goes on. A null duration counts as 0 seconds and stops right away, and
// with the timer off no elapsed time stops the recording. The qint64 casts are needed because a
// value must have exactly its column's type.
void TstRecordParameter::needStopRecord_data()
{
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<QTime>("duration");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<bool>("expected");
    QTest::newRow("timer off") << false << QTime(0, 0, 1) << qint64(3600) << false;
    QTest::newRow("null duration at 0") << true << QTime() << qint64(0) << true;
    QTest::newRow("1:30 at 89") << true << QTime(0, 1, 30) << qint64(89) << false;
    QTest::newRow("1:30 at 90") << true << QTime(0, 1, 30) << qint64(90) << true;
    QTest::newRow("1:30 at 91") << true << QTime(0, 1, 30) << qint64(91) << true;
    QTest::newRow("2 hours at 7199") << true << QTime(2, 0, 0) << qint64(7199) << false;
}

void TstRecordParameter::needStopRecord()
{
    QFETCH(bool, timerOn);
    QFETCH(QTime, duration);
    QFETCH(qint64, seconds);
    QFETCH(bool, expected);
    RecordParameter* p = RecordParameter::instance();
    p->setTimerEnable(timerOn);
    p->setTimerDuration(duration);
    QCOMPARE(p->needStopRecord(seconds), expected);
}

// The new rectangle is centred on the middle of the given one, then pushed back into the display
// in use. The start of an axis is the middle minus half the size plus 1. Expected values are
// written as corner points, and the bottom right one belongs to the rectangle, so 0 to 199 is 200
// wide.
void TstRecordParameter::fixVideoRect_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("around");
    QTest::addColumn<QRect>("expected");
    // Centred at (50, 50) it would start at x = -49: moved right, and at y = 1 it fits.
    QTest::newRow("moved right") << 0 << QSize(200, 100) << QRect(QPoint(0, 0), QPoint(100, 100))
                                 << QRect(QPoint(0, 1), QPoint(199, 100));
    // The middle is (950, 550): x starts at 950 - 50 + 1 = 901 and y at 550 - 25 + 1 = 526.
    // Nothing crosses an edge, so nothing moves.
    QTest::newRow("centred inside") << 0 << QSize(100, 50) << QRect(QPoint(900, 500), QPoint(1000, 600))
                                    << QRect(QPoint(901, 526), QPoint(1000, 575));
    // Around the middle (1850, 1035) it would reach x = 2050 and y = 1185. It is moved back to end
    // at 1919 and 1079, which gives the start 1920 - 400 = 1520 and 1080 - 300 = 780.
    QTest::newRow("moved up and left") << 0 << QSize(400, 300) << QRect(QPoint(1800, 1000), QPoint(1900, 1070))
                                       << QRect(QPoint(1520, 780), QPoint(1919, 1079));
    // Too large to fit either way: the top left corner stays visible and the size is kept, not cut
    // to the display.
    QTest::newRow("larger than display hangs from corner")
        << 0 << QSize(2000, 1200) << QRect(QPoint(900, 500), QPoint(1000, 600))
        << QRect(QPoint(0, 0), QPoint(1999, 1199));
    // The limits are those of the second display, 1440 by 900, counted from its own corner and not
    // from its place on the desktop: 1440 - 200 = 1240 and 900 - 200 = 700.
    QTest::newRow("second display's own coordinates")
        << 1 << QSize(200, 200) << QRect(QPoint(1400, 880), QPoint(1440, 900))
        << QRect(QPoint(1240, 700), QPoint(1439, 899));
}

void TstRecordParameter::fixVideoRect()
{
    QFETCH(int, display);
    QFETCH(QSize, size);
    QFETCH(QRect, around);
    QFETCH(QRect, expected);
    // The limits come from the display chosen here, so the choice must precede the call.
    DeviceManager::instance()->setUseDisplay(display);
    QCOMPARE(RecordParameter::instance()->fixVideoRect(size.width(), size.height(), around), expected);
}

// Names are matched exactly, with case, and the first match wins. Index 0 is also the answer when
// nothing matches or no display exists, so a caller can't tell these from a real match on the
// first display.
void TstRecordParameter::useDisplayIndex_data()
{
    QTest::addColumn<QStringList>("displays");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("expected");
    QTest::newRow("second") << QStringList { "A", "B" } << "B" << 1;
    QTest::newRow("no match") << QStringList { "A", "B" } << "C" << 0;
    QTest::newRow("case differs") << QStringList { "A", "b" } << "B" << 0;
    QTest::newRow("same name twice") << QStringList { "A", "B", "B" } << "B" << 1;
    QTest::newRow("no displays") << QStringList {} << "A" << 0;
}

void TstRecordParameter::useDisplayIndex()
{
    QFETCH(QStringList, displays);
    QFETCH(QString, chosen);
    QFETCH(int, expected);
    QList<DisplayInfo> infos;
    // All displays get the same place and size, so the name is all that can decide the index.
    for (const QString& name : displays)
        infos.append(makeDisplay(name, 0, 0, 800, 600));
    FakeEngine::instance().setDisplays(infos);
    RecordParameter* p = RecordParameter::instance();
    // The choice is kept as a name and turned into an index when asked, against the engine's
    // displays set above.
    p->setUseDisplayName(chosen);
    QCOMPARE(p->getUseDisplayIndex(), expected);
}

QTEST_MAIN(TstRecordParameter)
#include "tst_recordparameter.moc"
