#include "BusyScene.h"
#include "RecordedPictures.h"
#include "RunningProgram.h"
#include "Xdotool.h"
#include "screencast-audio/MediaAnalysis.h"

#include <QApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include <sys/socket.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace programlayout;

// The preview's own buttons.
const QPoint SaveButton(905, 545);
const QPoint PlayButton(21, 502);
const QPoint ClipButton(64, 545);

// Long enough for Stop (offered from the fourth second) and a few key pictures.
const int RecordMs = 7000;
// The first start in a fresh home builds the media framework's registry: slow.
const int PreviewTimeoutMs = 60000;
const int SaveTimeoutMs = 60000;

// What the recording may differ from the time it took, and its sound from its picture.
const double LengthToleranceS = 0.3;
const double SoundToleranceS = 0.1;
// Playing must be under way this soon after Play (and the time the preview took to load), and keep
// the pace of the clock.
const int PlayStartsWithinMs = 2000;
// The preview's pace is measured over stretches this long, at most this many of them: beside
// stress-ng on every core the player was seen starved for two stretches running.
const int PaceStretchMs = 1200;
const int PaceStretches = 5;
// What a loaded machine may delay the note of the bar's coming on the screen by: a thread's wake-up.
const qint64 BarNoteSlackMs = 20;
// A picture the preview shows matches the file's when it is this close.
const double MatchingPsnrDb = 30.0;

const QString WatermarkText = QStringLiteral("My Channel");
const QColor WatermarkColour(255, 0, 255);

QFont watermarkFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(40);
    font.setWeight(QFont::Bold);
    return font;
}

QString hostProgram()
{
    return QStringLiteral(VUDORAVE_HOST_PROGRAM);
}

QImage screenshot(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Waits until the window stays where it is and shows the same picture for a moment, and no
// longer shows before: the window manager has placed it and the program has drawn it, a sliding
// page or a newly decoded picture included. False when that does not come within the bound.
bool settled(quint32 window, const QImage& before = QImage())
{
    constexpr int BoundMs = 20000;
    constexpr int StillMs = 200;
    QRect lastPlace;
    QImage last;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < BoundMs) {
        const QRect place = RunningProgram::geometryOf(window);
        const QImage now = screenshot(place);
        if (place == lastPlace && now == last && now != before)
            return true;
        lastPlace = place;
        last = now;
        QTest::qWait(StillMs);
    }
    return false;
}

bool nearBlack(QRgb pixel)
{
    return qRed(pixel) < 48 && qGreen(pixel) < 48 && qBlue(pixel) < 48;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40
        && std::abs(qBlue(a) - qBlue(b)) < 40;
}

bool watermarkInk(QRgb pixel)
{
    return qGreen(pixel) < qRed(pixel) - 80 && qGreen(pixel) < qBlue(pixel) - 60;
}

// The box of the watermark's ink in a picture.
QRect inkBox(const QImage& picture, bool (*ink)(QRgb))
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (ink(row[x]))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The ink of a text as drawn on a picture in the watermark's font.
QSize textInk(const QString& text)
{
    QImage drawn(2000, 400, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setFont(watermarkFont());
    painter.setPen(WatermarkColour);
    painter.drawText(QRect(100, 100, 1800, 200), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    return inkBox(drawn, [](QRgb pixel) { return qAlpha(pixel) > 100; }).size();
}

double widthToHeight(const QSize& size)
{
    return size.isEmpty() ? 0.0 : double(size.width()) / size.height();
}

// Pieces of a recorded full-screen picture that the screen did not show: anything but the scene
// outside the control bar, anything but black (the bar left out) or the scene where the bar stands.
// Judged in tiles, so that the coding's blur at an edge is no finding. Returns their box.
QRect strayTiles(const QImage& recorded, const QImage& scene, const QRect& bar, const QList<QRect>& ignored)
{
    constexpr int TilePx = 24;
    const QRect band = BusyScene::band();
    const int width = std::min(recorded.width(), scene.width());
    const int height = std::min(recorded.height(), scene.height());
    QRect stray;
    for (int top = 0; top < height; top += TilePx) {
        for (int left = 0; left < width; left += TilePx) {
            const QRect tile(left, top, TilePx, TilePx);
            if (std::any_of(ignored.begin(), ignored.end(), [&](const QRect& r) { return r.intersects(tile); }))
                continue;
            int wrong = 0;
            for (int y = top; y < std::min(top + TilePx, height); ++y) {
                const auto* recordedRow = reinterpret_cast<const QRgb*>(recorded.constScanLine(y));
                const auto* sceneRow = reinterpret_cast<const QRgb*>(scene.constScanLine(y));
                const bool barRow = y >= bar.top() && y <= bar.bottom();
                const bool bandRow = y >= band.top() && y <= band.bottom();
                for (int x = left; x < std::min(left + TilePx, width); ++x) {
                    const QRgb pixel = recordedRow[x];
                    bool right = false;
                    if (barRow && x >= bar.left() && x <= bar.right())
                        right = nearBlack(pixel) || near(pixel, sceneRow[x]);
                    else if (bandRow && x >= band.left() && x <= band.right()) // moving: only its colours are known
                        right = !nearBlack(pixel);
                    else
                        right = near(pixel, sceneRow[x]);
                    wrong += !right;
                }
            }
            if (wrong > TilePx * TilePx / 6)
                stray |= tile;
        }
    }
    return stray;
}

// The tray host's panel at the bottom left, as wide as a few icons.
const QRect TrayStrip(0, BusyScene::Height - 24, 96, 24);

// Where the pointer, drawn with its highlight, may cover the scene.
QRect pointerBox(const QPoint& hotSpot)
{
    return QRect(hotSpot - QPoint(32, 32), QSize(64, 64));
}

// A trim handle reaches this far either side of its time.
constexpr int HalfHandlePx = 5;

// The row richest in the trimming colour, from its first such pixel to its last: the kept part
// with its handles (the position's marker may lie over it). The trimming row grows the window's
// controls, so it is looked for, not expected at one place.
QRect keptPart(const QImage& shot)
{
    QRect kept;
    int keptCount = 0;
    for (int y = 0; y < shot.height(); ++y) {
        QRect row;
        int count = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) > 140 && qGreen(pixel) < 230 && qBlue(pixel) < 90) {
                row |= QRect(x, y, 1, 1);
                ++count;
            }
        }
        if (count > keptCount) {
            kept = row;
            keptCount = count;
        }
    }
    return kept;
}

struct DatedPicture {
    double seconds = 0.0;
    int number = -1; // the scene's number it shows
    bool key = false;
};

// Notes, on a clock, when each top-level window comes on the screen. A thread of its own waits
// for the X server's news, so that a loaded machine delays the note by a scheduler's wake-up only.
class MapTimes {
public:
    explicit MapTimes(std::function<qint64()> clockMs)
        : m_clockMs(std::move(clockMs))
        , m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_connection);
        m_thread = std::thread([this] { watch(); });
    }
    ~MapTimes()
    {
        // Wakes the waiting thread: a read on a socket shut down returns at once.
        ::shutdown(xcb_get_file_descriptor(m_connection), SHUT_RDWR);
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    // When the top-level window that holds window was last mapped; -1 when it was not seen.
    qint64 mappedAtMs(quint32 window)
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        quint32 topLevel = window;
        for (;;) {
            xcb_query_tree_reply_t* tree
                = xcb_query_tree_reply(connection, xcb_query_tree(connection, topLevel), nullptr);
            if (!tree)
                break;
            const bool belowRoot = tree->parent == tree->root;
            const quint32 parent = tree->parent;
            free(tree);
            if (belowRoot)
                break;
            topLevel = parent;
        }
        xcb_disconnect(connection);
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_mappedAtMs.value(topLevel, -1);
    }

private:
    void watch()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const qint64 atMs = m_clockMs();
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_mappedAtMs.insert(reinterpret_cast<xcb_map_notify_event_t*>(event)->window, atMs);
            }
            free(event);
        }
    }

    const std::function<qint64()> m_clockMs;
    xcb_connection_t* const m_connection;
    std::thread m_thread;
    std::mutex m_mutex;
    QHash<quint32, qint64> m_mappedAtMs;
};

} // namespace

// A user's road through the real program under X with a window manager, a tray and a sound
// server, over a scene that dates every picture: full-screen recordings stopped from the control
// bar and saved from the preview, read back picture by picture; the preview played and trimmed.
class TstUserRoadE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fullScreenRecordingHoldsTheScreenAndTheWholeWatermark();
    void recordingUnderLoadKeepsItsLength();
    void previewPlaysAtOnceAndShowsTheHandlesPicture();

private:
    QString folder(const QString& name) const;
    void presetFreshUser();
    // Starts recording with the record button and waits for the control bar.
    quint32 startRecording();
    // Stops with the bar's Stop after RecordMs of recording; the preview, 0 when none came.
    quint32 stopFromBar(quint32 bar);
    QString saveFromPreview(quint32 preview);
    QList<DatedPicture> datedPictures(const QString& file);
    void checkLength(const QString& file);
    // The recording the preview opened.
    QString recordingInProgress() const;
    // Whether the last preview's player has loaded the recording and takes Play.
    bool previewReady() const;
    static QStringList programLog();

    std::unique_ptr<QProcess> m_tray;
    std::unique_ptr<BusyScene> m_scene;
    std::unique_ptr<RunningProgram> m_program;
    quint32 m_frame = 0;
    QPoint m_recordPressedAt;
};

void TstUserRoadE2e::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is needed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty(), "trayer is needed");
    QVERIFY2(QGuiApplication::primaryScreen()->size() == QSize(BusyScene::Width, BusyScene::Height),
        "the scene needs a 1920x1080 screen");
    // A desktop's tray at the bottom left, away from where the bar and the watermark go.
    m_tray = std::make_unique<QProcess>();
    m_tray->start(QStringLiteral("trayer"),
        { "--edge", "bottom", "--align", "left", "--widthtype", "request", "--height",
            QString::number(TrayStrip.height()) });
    QVERIFY(m_tray->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xdotool({ "search", "--onlyvisible", "--class", "trayer" }), 10000);
    m_scene = std::make_unique<BusyScene>();
    m_scene->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_scene.get()));
}

void TstUserRoadE2e::cleanupTestCase()
{
    m_scene.reset();
    if (m_tray) {
        m_tray->kill();
        m_tray->waitForFinished();
    }
}

QString TstUserRoadE2e::folder(const QString& name) const
{
    const QString path = QDir::home().filePath(QStringLiteral("%1-%2").arg(name, QTest::currentTestFunction()));
    QDir().mkpath(path);
    return path;
}

void TstUserRoadE2e::presetFreshUser()
{
    // What a user has after choosing a text watermark, with no hotkey reminder and no countdown
    // in the way, and a folder of the test's own for each recording.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config + "/VuviroVudorave");
    QSettings settings(config + "/VuviroVudorave/VuviroVudorave.ini", QSettings::IniFormat);
    settings.clear();
    settings.setValue("HotkeyRemind", true);
    settings.setValue("CountDown", false);
    settings.setValue("VideoFormat", 0);
    settings.setValue("WatermarkIndex", 0);
    settings.setValue("Video/AudioEnable", true);
    settings.setValue("Video/MicEnable", false);
    settings.setValue("Path/VideoFolder", folder("out"));
    settings.setValue("Path/TempFilePath", folder("tmp"));
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);

    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString library = data + "/VuviroVudorave/VuviroVudorave/WaterMark";
    QDir(library).removeRecursively();
    QVERIFY(QDir().mkpath(library));
    const QFont font = watermarkFont();
    const QJsonObject text { { "m_strWaterMarkName", WatermarkText }, { "m_bPic", false },
        { "m_lstMargin", "-1;60;60;-1;" }, { "m_ItemSize", "-1;-1;;;" }, { "m_strWatermarkText", WatermarkText },
        { "font_Family", font.family() }, { "font_Bold", true }, { "font_PointSize", font.pointSize() },
        { "m_clrTextWatermark", WatermarkColour.name() }, { "m_nOpacity", 100 }, { "m_bShadow", false } };
    QFile file(library + "/WaterMark.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject { { "WaterMark", QJsonArray { text } } }).toJson());
}

void TstUserRoadE2e::init()
{
    presetFreshUser();
    m_program = std::make_unique<RunningProgram>(hostProgram(), folder("log") + "/program.log");
    m_frame = m_program->waitForWindow(FrameSize, 30000);
    QVERIFY2(m_frame, "the program shows no frame");
    QVERIFY2(settled(m_frame), "the frame does not settle");
    const QImage chooser = screenshot(RunningProgram::geometryOf(m_frame));
    QVERIFY(RunningProgram::click(m_frame, VideoTile));
    QVERIFY2(settled(m_frame, chooser), "the recording page does not slide in");
    // Full screen may be chosen already: nothing need change. The clicks reach the program in
    // order, so the record button's click comes after this one.
    QVERIFY(RunningProgram::click(m_frame, FullScreenButton));
    QVERIFY2(settled(m_frame), "the frame does not settle");
}

void TstUserRoadE2e::cleanup()
{
    m_program.reset();
}

quint32 TstUserRoadE2e::startRecording()
{
    m_recordPressedAt = RunningProgram::geometryOf(m_frame).topLeft() + RecordButton;
    if (!RunningProgram::click(m_frame, RecordButton))
        return 0;
    return m_program->waitForWindow(BarSize, 20000);
}

quint32 TstUserRoadE2e::stopFromBar(quint32 bar)
{
    // The pointer waits on Stop, where the bar is anyway, and presses it when the time is up.
    xdotool({ "mousemove", "--window", QString::number(bar), QString::number(StopButton.x()),
        QString::number(StopButton.y()) });
    QTest::qWait(RecordMs);
    if (!RunningProgram::click(bar, StopButton))
        return 0;
    return m_program->waitForWindow(PreviewSize, PreviewTimeoutMs);
}

QString TstUserRoadE2e::saveFromPreview(quint32 preview)
{
    // Mapped is not yet laid out: let the preview settle before it is clicked.
    if (!settled(preview) || !RunningProgram::click(preview, SaveButton))
        return QString();
    const QDir out(folder("out"));
    QString saved;
    const bool found = QTest::qWaitFor(
        [&] {
            const QStringList files = out.entryList({ "Video_*.mp4" }, QDir::Files);
            saved = files.size() == 1 ? out.filePath(files.first()) : QString();
            return !saved.isEmpty();
        },
        SaveTimeoutMs);
    return found ? saved : QString();
}

QStringList TstUserRoadE2e::programLog()
{
    QFile log(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/VuviroVudorave/VuviroVudorave/sr.log");
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')) : QStringList();
}

QString TstUserRoadE2e::recordingInProgress() const
{
    // The preview names the file it opens in the program's log.
    const QRegularExpression opened(QStringLiteral(" preview (.+) \\(video:1"));
    QString path;
    for (const QString& line : programLog()) {
        if (const QRegularExpressionMatch found = opened.match(line); found.hasMatch())
            path = found.captured(1);
    }
    return path;
}

bool TstUserRoadE2e::previewReady() const
{
    // A list finds whole lines that match.
    const QStringList lines = programLog();
    const int opened = lines.lastIndexOf(QRegularExpression(QStringLiteral(".* preview .+ \\(video:1.*")));
    return opened >= 0 && lines.indexOf(QRegularExpression(QStringLiteral(".* player ready: .*")), opened) > opened;
}

QList<DatedPicture> TstUserRoadE2e::datedPictures(const QString& file)
{
    QList<DatedPicture> pictures;
    const QRect whole(0, 0, BusyScene::Width, BusyScene::Height);
    forEachPicture(file, [&](const RecordedPicture& picture) {
        pictures.append({ picture.seconds, BusyScene::numberIn(picture.image, whole), picture.key });
        return true;
    });
    return pictures;
}

void TstUserRoadE2e::checkLength(const QString& file)
{
    const QList<DatedPicture> pictures = datedPictures(file);
    QList<DatedPicture> dated;
    std::copy_if(pictures.begin(), pictures.end(), std::back_inserter(dated),
        [&](const DatedPicture& picture) { return m_scene->paintedAtMs(picture.number) >= 0; });
    QVERIFY2(dated.size() > pictures.size() * 9 / 10,
        qPrintable(QStringLiteral("%1 of %2 pictures show the scene").arg(dated.size()).arg(pictures.size())));
    // The scene's clock says how long the screen was recorded. A starved scene repaints late, so
    // that a single picture may show a number painted well before it was grabbed: the scene's lead
    // over the file is taken as the median over the first and over the last second of pictures.
    const auto sceneLeadS = [&](int from, int to) {
        std::vector<double> leads;
        for (int i = std::max(from, 0); i < std::min(to, int(dated.size())); ++i)
            leads.push_back(m_scene->paintedAtMs(dated.at(i).number) / 1000.0 - dated.at(i).seconds);
        return mediaanalysis::median(leads);
    };
    const int secondOfPictures = std::max(1, int(dated.size() / std::max(1.0, dated.last().seconds)));
    const double driftS
        = sceneLeadS(int(dated.size()) - secondOfPictures, int(dated.size())) - sceneLeadS(0, secondOfPictures);
    const double pictureS = mediaanalysis::pictureStreamSeconds(file);
    const double recordedS = pictureS + driftS;
    const double soundS = mediaanalysis::soundStreamSeconds(file);
    const QString lengths
        = QStringLiteral("recorded %1 s, picture %2 s, sound %3 s").arg(recordedS).arg(pictureS).arg(soundS);
    QVERIFY2(std::abs(pictureS - recordedS) <= LengthToleranceS, qPrintable(lengths));
    QVERIFY2(std::abs(soundS - pictureS) <= SoundToleranceS, qPrintable(lengths));
}

void TstUserRoadE2e::fullScreenRecordingHoldsTheScreenAndTheWholeWatermark()
{
    const quint32 bar = startRecording();
    QVERIFY2(bar, "no control bar after the record button");
    const QRect barPlace = RunningProgram::geometryOf(bar);
    const quint32 preview = stopFromBar(bar);
    QVERIFY2(preview, "no preview after Stop");
    const QString file = saveFromPreview(preview);
    QVERIFY2(!file.isEmpty(), "Save put no recording into the output folder");

    // The tray, the pointer (where it pressed Record, then resting on Stop) and the watermark are
    // no part of the scene.
    QList<QRect> ignored { TrayStrip, pointerBox(m_recordPressedAt), pointerBox(barPlace.topLeft() + StopButton) };
    QRect watermark;
    QString stray;
    int checked = 0;
    QImage scene;
    forEachPicture(file, [&](const RecordedPicture& picture) {
        const int number = BusyScene::numberIn(picture.image, picture.image.rect());
        if (number < 0)
            return true; // not the scene yet: the program's window going away
        if (watermark.isNull()) {
            watermark = inkBox(picture.image.copy(960, 720, 960, 360), watermarkInk).translated(960, 720);
            if (watermark.isNull())
                return false;
            ignored.append(watermark.adjusted(-8, -8, 8, 8));
        }
        BusyScene::showNumber(scene, number);
        const QRect tiles = strayTiles(picture.image, scene, barPlace, ignored);
        if (!tiles.isNull()) {
            stray = QStringLiteral("the picture at %1 s shows what the screen did not at %2,%3 %4x%5 (the bar is at "
                                   "%6,%7 %8x%9)")
                        .arg(picture.seconds)
                        .arg(tiles.x())
                        .arg(tiles.y())
                        .arg(tiles.width())
                        .arg(tiles.height())
                        .arg(barPlace.x())
                        .arg(barPlace.y())
                        .arg(barPlace.width())
                        .arg(barPlace.height());
            return false;
        }
        ++checked;
        return true;
    });
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
    QVERIFY2(!watermark.isNull(), "no watermark in the recording");
    // The picture the program rendered and handed to the recording: burned whole, unscaled.
    const QImage rendered(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/VuviroVudorave/VuviroVudorave/WaterMark/CurWaterMarkImg.png");
    const QSize renderedInk = inkBox(rendered, [](QRgb pixel) { return qAlpha(pixel) > 100; }).size();
    QVERIFY2(std::abs(watermark.width() - renderedInk.width()) <= 4
            && std::abs(watermark.height() - renderedInk.height()) <= 4,
        qPrintable(QStringLiteral("the watermark's ink is %1x%2, the rendered picture's %3x%4")
                       .arg(watermark.width())
                       .arg(watermark.height())
                       .arg(renderedInk.width())
                       .arg(renderedInk.height())));
    // The program draws the font at its own resolution: the whole text has the shape of the
    // text drawn here, which a missing last letter changes by far more than the tolerance.
    const double wholeShape = widthToHeight(textInk(WatermarkText));
    const double shortShape = widthToHeight(textInk(WatermarkText.chopped(1)));
    QVERIFY2(std::abs(widthToHeight(renderedInk) - wholeShape) < (wholeShape - shortShape) / 2,
        qPrintable(QStringLiteral("the rendered watermark is %1x%2, shaped unlike the whole text")
                       .arg(renderedInk.width())
                       .arg(renderedInk.height())));
    QVERIFY2(checked > RecordMs / 100, qPrintable(QStringLiteral("only %1 pictures of the scene").arg(checked)));
    checkLength(file);
}

void TstUserRoadE2e::recordingUnderLoadKeepsItsLength()
{
    MapTimes mapTimes([this] { return m_scene->elapsed(); });
    QProcess load;
    load.start(QStringLiteral("stress-ng"), { "--cpu", QString::number(QThread::idealThreadCount()), "--quiet" });
    QVERIFY2(load.waitForStarted(), "stress-ng is needed");
    const quint32 bar = startRecording();
    const qint64 barShownAtMs = bar ? mapTimes.mappedAtMs(bar) : -1;
    const quint32 preview = bar ? stopFromBar(bar) : 0;
    load.terminate();
    load.waitForFinished();
    QVERIFY2(bar, "no control bar after the record button");
    QVERIFY2(barShownAtMs >= 0, "the control bar's coming on the screen was not seen");
    QVERIFY2(preview, "no preview after Stop");
    const QString file = saveFromPreview(preview);
    QVERIFY2(!file.isEmpty(), "Save put no recording into the output folder");
    checkLength(file);

    // The user sees the bar before the recording holds a picture: the first picture was grabbed
    // before the scene painted its next number, which must come after the bar was on the screen.
    const QList<DatedPicture> pictures = datedPictures(file);
    QVERIFY(!pictures.isEmpty());
    const qint64 nextPaintedAtMs = m_scene->paintedAtMs(pictures.first().number + 1);
    QVERIFY2(nextPaintedAtMs >= 0, "the first picture shows no number of the scene");
    QVERIFY2(nextPaintedAtMs + BarNoteSlackMs >= barShownAtMs,
        qPrintable(QStringLiteral("the first picture is %1 ms older than the control bar on the screen")
                       .arg(barShownAtMs - nextPaintedAtMs)));
}

void TstUserRoadE2e::previewPlaysAtOnceAndShowsTheHandlesPicture()
{
    const quint32 bar = startRecording();
    QVERIFY2(bar, "no control bar after the record button");
    const quint32 preview = stopFromBar(bar);
    QVERIFY2(preview, "no preview after Stop");
    QElapsedTimer loading;
    loading.start();
    const QString file = recordingInProgress();
    QVERIFY2(!file.isEmpty(), "no recording in the temporary folder");
    const QList<DatedPicture> pictures = datedPictures(file);
    QVERIFY(pictures.size() > 10);
    const QRect window = RunningProgram::geometryOf(preview);
    QRect area;
    const bool pictureShown = QTest::qWaitFor(
        [&] {
            area = BusyScene::areaIn(screenshot(window));
            return area.width() > PreviewSize.width() / 2;
        },
        PreviewTimeoutMs);
    QVERIFY2(pictureShown, "the preview shows no picture of the recording");
    // Play is there once the player has loaded the recording, which may come after its first picture.
    QTRY_VERIFY_WITH_TIMEOUT(previewReady(), PreviewTimeoutMs);
    // What the machine needed to load the recording bounds how late playing may start: a loaded
    // machine starts the player's pipeline late too.
    const qint64 playStartsWithinMs = PlayStartsWithinMs + loading.elapsed();
    QVERIFY2(settled(preview), "the preview does not settle");
    // Where the player is, by the picture it shows; negative when it shows none of the file's.
    const auto shownSeconds = [&](const QImage& shot) {
        const int number = BusyScene::numberIn(shot, area);
        for (const DatedPicture& picture : pictures) {
            if (number >= 0 && picture.number == number)
                return picture.seconds;
        }
        return -1.0;
    };

    const double startS = shownSeconds(screenshot(window));
    QVERIFY2(startS >= 0.0, "the preview's picture is none of the recording's");
    QVERIFY(RunningProgram::click(preview, PlayButton));
    QElapsedTimer sincePlay;
    sincePlay.start();
    // The first position past the start, then one a while later.
    double movedS = -1.0;
    qint64 movedMs = 0;
    while (movedS < 0.0 && sincePlay.elapsed() < playStartsWithinMs) {
        const double atS = shownSeconds(screenshot(window));
        if (atS > startS) {
            movedS = atS;
            movedMs = sincePlay.elapsed();
        }
        QTest::qWait(20);
    }
    QVERIFY2(movedS >= 0.0,
        qPrintable(
            QStringLiteral("the preview still shows %1 s %2 ms after Play").arg(startS).arg(playStartsWithinMs)));
    // Played at pace in one stretch at least: a wrong rate or a player that runs as fast as it
    // decodes misses in every stretch, while a machine too busy to draw for a moment misses in one.
    QStringList stretches;
    bool atPace = false;
    double fromS = movedS;
    qint64 fromMs = movedMs;
    const double lastS = pictures.last().seconds;
    for (int stretch = 0; stretch < PaceStretches && !atPace && fromS + PaceStretchMs / 1000.0 < lastS; ++stretch) {
        QTest::qWait(PaceStretchMs);
        const double toS = shownSeconds(screenshot(window));
        const qint64 toMs = sincePlay.elapsed();
        const double pace = (toS - fromS) / ((toMs - fromMs) / 1000.0);
        atPace = pace > 0.7 && pace < 1.3;
        stretches << QStringLiteral("%1 s to %2 s in %3 ms").arg(fromS).arg(toS).arg(toMs - fromMs);
        fromS = toS;
        fromMs = toMs;
    }
    QVERIFY2(
        atPace, qPrintable(QStringLiteral("the preview played off pace: ") + stretches.join(QStringLiteral(", "))));

    // The begin handle goes to a picture as far from the key pictures as there is, where only
    // a decoder that starts at the key picture before it shows the right picture.
    const QImage beforeClip = screenshot(window);
    QVERIFY(RunningProgram::click(preview, ClipButton));
    QVERIFY2(settled(preview, beforeClip), "the trimming controls do not come");
    const double durationS = mediaanalysis::pictureStreamSeconds(file);
    double targetS = -1.0;
    double farthestS = 0.0;
    for (const DatedPicture& picture : pictures) {
        if (picture.seconds < 1.0 || picture.seconds > durationS - 1.0)
            continue;
        double nearestKeyS = durationS;
        for (const DatedPicture& key : pictures) {
            if (key.key)
                nearestKeyS = std::min(nearestKeyS, std::abs(key.seconds - picture.seconds));
        }
        if (nearestKeyS > farthestS) {
            farthestS = nearestKeyS;
            targetS = picture.seconds;
        }
    }
    QVERIFY2(farthestS > 0.3, "the recording has no picture far from a key picture");
    // While trimming, the kept part lies between the handles, which stand at the groove's ends.
    const QRect kept = keptPart(screenshot(window));
    QVERIFY2(kept.width() > PreviewSize.width() / 2, "no trimming time line after Clip");
    const int grooveLeft = kept.left() + HalfHandlePx;
    const int grooveWidth = kept.width() - 2 * HalfHandlePx;
    const int handleX = grooveLeft + int(std::lround(targetS / durationS * grooveWidth));
    QVERIFY(xdotoolDrag(window.topLeft() + QPoint(grooveLeft, kept.y()), window.topLeft() + QPoint(handleX, kept.y())));
    // The handle's time is known to a pixel of the time line: the best of the pictures about there.
    QList<QPair<double, QImage>> candidates;
    for (const DatedPicture& picture : pictures) {
        if (std::abs(picture.seconds - targetS) <= 0.1)
            candidates.append({ picture.seconds, pictureAt(file, picture.seconds) });
    }
    double bestDb = 0.0;
    double bestS = -1.0;
    QImage shot;
    QRect trimmingArea;
    // The player decodes the picture at the handle meanwhile: wait until it shows, within the bound.
    QElapsedTimer waited;
    waited.start();
    while (bestDb <= MatchingPsnrDb && waited.elapsed() < PreviewTimeoutMs) {
        QTest::qWait(100);
        // The trimming controls took room from the picture: where it is now.
        shot = screenshot(window);
        trimmingArea = BusyScene::areaIn(shot);
        const QImage shown = shot.copy(trimmingArea);
        for (const auto& [seconds, picture] : candidates) {
            const QImage expected = picture.scaled(trimmingArea.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        .convertToFormat(QImage::Format_RGB32);
            if (const double db = PicturePsnr(shown, expected); db > bestDb) {
                bestDb = db;
                bestS = seconds;
            }
        }
    }
    QVERIFY2(bestDb > MatchingPsnrDb,
        qPrintable(QStringLiteral("at the handle's %1 s the preview shows a picture %2 dB from the file's (at %3 s), "
                                  "number %4")
                       .arg(targetS)
                       .arg(bestDb)
                       .arg(bestS)
                       .arg(BusyScene::numberIn(shot, trimmingArea))));
}

QTEST_MAIN(TstUserRoadE2e)
#include "tst_userroad_e2e.moc"
