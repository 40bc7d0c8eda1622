// Windows left out of real full-screen recordings under Xvfb and the window manager: without a
// compositing manager every picture is black exactly where they stand, with their frames, and
// nowhere else; with one, they show what lies beneath them.

#include "BusyScene.h"
#include "ShownWindows.h"
#include "XTestWindow.h"
#include "engine/ScreenCast.h"
#include "support/RecordedPictures.h"
#include "support/Xdotool.h"
#include "video/WindowMasks.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

const QRect screenArea(0, 0, 1920, 1080);
const QColor windowColour(220, 30, 30);
const QPoint firstPlace(300, 200);
const QPoint secondPlace(1100, 600);
const QSize windowSize(400, 300);

// The test's own look at the X server: the root window covered with a light pattern, so that
// every black pixel of a recording is a mask, and where the window manager put a window.
class TestScreen {
public:
    TestScreen()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_screen(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data)
    {
        const xcb_pixmap_t pattern = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_screen->root_depth, pattern, m_screen->root, 64, 64);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        const uint32_t lightBlue = 0x5aaae6;
        const uint32_t sand = 0xe6c85a;
        xcb_create_gc(m_connection, gc, pattern, XCB_GC_FOREGROUND, &lightBlue);
        const xcb_rectangle_t whole { 0, 0, 64, 64 };
        xcb_poly_fill_rectangle(m_connection, pattern, gc, 1, &whole);
        xcb_change_gc(m_connection, gc, XCB_GC_FOREGROUND, &sand);
        const xcb_rectangle_t squares[2] { { 0, 0, 32, 32 }, { 32, 32, 32, 32 } };
        xcb_poly_fill_rectangle(m_connection, pattern, gc, 2, squares);
        setRootBackground(pattern);
        xcb_free_gc(m_connection, gc);
        xcb_free_pixmap(m_connection, pattern);
        xcb_flush(m_connection);
    }
    ~TestScreen()
    {
        setRootBackground(XCB_BACK_PIXMAP_NONE); // the server's own again
        xcb_disconnect(m_connection);
    }

    // The window with the frame the window manager announces around it, once the frame stays
    // where it is, away from left; null when it does not settle.
    QRect settledFrame(xcb_window_t window, const QRect& left = QRect())
    {
        QRect before;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < xserver::kTimeoutMs) {
            QTest::qWait(200);
            const QRect now = frameOf(window);
            if (!now.isNull() && now != left && now == before)
                return now;
            before = now;
        }
        return QRect();
    }

private:
    void setRootBackground(xcb_pixmap_t pixmap)
    {
        xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(m_connection, 0, m_screen->root, 0, 0, 0, 0);
        xcb_flush(m_connection);
    }

    QRect frameOf(xcb_window_t window)
    {
        const char extentsName[] = "_NET_FRAME_EXTENTS";
        const auto atomCookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(extentsName)), extentsName);
        const auto geometryCookie = xcb_get_geometry(m_connection, window);
        const auto positionCookie = xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(m_connection, atomCookie, nullptr), &std::free);
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(m_connection, geometryCookie, nullptr), &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> position(
            xcb_translate_coordinates_reply(m_connection, positionCookie, nullptr), &std::free);
        if (!atom || !geometry || !position)
            return QRect();
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> extents(
            xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
            &std::free);
        if (!extents || xcb_get_property_value_length(extents.get()) != 16)
            return QRect();
        const auto* side = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
        const QRect client(position->dst_x, position->dst_y, geometry->width, geometry->height);
        return client.adjusted(-int(side[0]), -int(side[2]), int(side[1]), int(side[3]));
    }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
};

// A window of one colour, of another program or of this one, that the recording leaves out.
class LeftOutWindow {
public:
    virtual ~LeftOutWindow() = default;
    virtual quint32 id() = 0;
    virtual void show() = 0;
};

class OtherProgramsWindow final : public LeftOutWindow {
public:
    OtherProgramsWindow()
        : m_window(nullptr, QRect(firstPlace, windowSize), "left out", QByteArrayLiteral("leftout\0Leftout\0"), 4343,
            windowColour.rgb() & 0xffffff)
    {
        ExcludeWindowAdd(m_window.id());
    }
    quint32 id() override { return m_window.id(); }
    void show() override { m_window.map(); }

private:
    XTestWindow m_window;
};

// The program's own windows are left out without being listed.
class OwnWindow final : public LeftOutWindow {
public:
    OwnWindow()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, windowColour);
        m_widget.setPalette(palette);
        m_widget.setAutoFillBackground(true);
        m_widget.setGeometry(QRect(firstPlace, windowSize));
    }
    quint32 id() override { return quint32(m_widget.winId()); }
    void show() override { m_widget.show(); }

private:
    QWidget m_widget;
};

struct PictureFacts {
    int black = 0;
    QRect blackBounds;
    int strayBlack = 0; // outside every rectangle allowed
    int windowPixels = 0; // of the window's own colour
};

// Looks at every second pixel of every second row.
PictureFacts examine(const QImage& picture, const QVector<QRect>& blackAllowed)
{
    PictureFacts facts;
    for (int y = 0; y < picture.height(); y += 2) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); x += 2) {
            const QRgb pixel = row[x];
            if (qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40) {
                ++facts.black;
                facts.blackBounds |= QRect(x, y, 1, 1);
                const bool allowed = std::any_of(
                    blackAllowed.begin(), blackAllowed.end(), [&](const QRect& r) { return r.contains(x, y); });
                facts.strayBlack += allowed ? 0 : 1;
            } else if (qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90) {
                ++facts.windowPixels;
            }
        }
    }
    return facts;
}

// Black just fills the frame, give or take the codec's blur at its edges; a null frame: no black.
bool blackJustAt(const PictureFacts& facts, const QRect& frame)
{
    if (frame.isNull())
        return facts.black == 0;
    const int slack = 3;
    const QRect bounds = facts.blackBounds;
    const bool edgesMatch = std::abs(bounds.left() - frame.left()) <= slack
        && std::abs(bounds.top() - frame.top()) <= slack && std::abs(bounds.right() - frame.right()) <= slack
        && std::abs(bounds.bottom() - frame.bottom()) <= slack;
    return edgesMatch && facts.black >= 0.9 * (frame.width() / 2) * (frame.height() / 2);
}

QString describe(const PictureFacts& facts)
{
    const QRect& b = facts.blackBounds;
    return QStringLiteral("%1 black pixels in %2,%3 %4x%5, %6 astray, %7 of the window's colour")
        .arg(facts.black)
        .arg(b.x())
        .arg(b.y())
        .arg(b.width())
        .arg(b.height())
        .arg(facts.strayBlack)
        .arg(facts.windowPixels);
}

// A window the window manager leaves alone, so that it stands where it is put at once.
class UnmanagedWindow {
public:
    UnmanagedWindow(xcb_connection_t* connection, xcb_window_t root, const QRect& geometry)
        : m_connection(connection)
        , m_window(xcb_generate_id(connection))
    {
        const uint32_t overrideRedirect = 1;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, root, int16_t(geometry.x()),
            int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(connection, m_window);
        sync();
    }
    ~UnmanagedWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        sync();
    }
    quint32 id() const { return m_window; }
    void moveTo(QPoint place)
    {
        const uint32_t position[2] = { uint32_t(place.x()), uint32_t(place.y()) };
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        sync();
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

// A compositing manager of the test's own on its display, ended with this.
class CompositingManager {
public:
    explicit CompositingManager(xcb_connection_t* connection)
        : m_connection(connection)
    {
        const char name[] = "_NET_WM_CM_S0";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr),
            &std::free);
        m_selection = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    ~CompositingManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished();
        // The next test must not meet its windows still redirected.
        if (!QTest::qWaitFor([this] { return !owned(); }, xserver::kTimeoutMs))
            qWarning("the compositing manager still owns its selection");
    }

    // True once it owns the desktop's compositing selection.
    bool start()
    {
        m_process.start(QStringLiteral("xcompmgr"), QStringList());
        return m_process.waitForStarted() && QTest::qWaitFor([this] { return owned(); }, xserver::kTimeoutMs);
    }

private:
    bool owned() const
    {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr),
            &std::free);
        return owner && owner->owner != XCB_WINDOW_NONE;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    QProcess m_process;
};

// A window of the program's own, shown without a frame over everything: the control bar.
class BarWindow {
public:
    explicit BarWindow(const QRect& geometry)
        : m_widget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, windowColour);
        m_widget.setPalette(palette);
        m_widget.setAutoFillBackground(true);
        m_widget.setGeometry(geometry);
    }
    QWidget& widget() { return m_widget; }

private:
    QWidget m_widget;
};

// Another program's tray host, 200 px wide as where other icons sit beside this program's, with
// a window of the program's own embedded in it the way the tray icon is: reparented by the host.
class TrayHost {
public:
    static constexpr QRgb hostColour = 0x2868b4;

    TrayHost(xcb_connection_t* connection, const QRect& geometry)
        : m_connection(connection)
        , m_host(nullptr, geometry, "tray host", QByteArrayLiteral("tray\0Tray\0"), 4344, hostColour)
        , m_icon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(60, 200, 90));
        m_icon.setPalette(palette);
        m_icon.setAutoFillBackground(true);
        m_icon.setGeometry(0, 0, geometry.height(), geometry.height());
    }
    quint32 id() const { return m_host.id(); }

    // Shows the host, then the icon inside it.
    void show(TestScreen& screen)
    {
        m_host.map();
        screen.settledFrame(m_host.id());
        xcb_reparent_window(m_connection, xcb_window_t(m_icon.winId()), m_host.id(), 88, 0);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_icon.show();
    }

private:
    xcb_connection_t* m_connection;
    XTestWindow m_host;
    QWidget m_icon;
};

// The share of a picture's pixels in area that pass the test.
double shareOf(const QImage& picture, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int passed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            passed += test(picture.pixel(x, y)) ? 1 : 0;
    }
    return double(passed) / (area.width() * area.height());
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

// How well area of a recorded picture of the busy scene matches the scene itself: the best
// PSNR against the scene's numbers from the one the picture shows to a few after it (what lies
// beneath a window is read a moment after the screen). 0 when the picture shows no number.
double matchWithScene(const QImage& picture, const QRect& area)
{
    const int number = BusyScene::numberIn(picture, screenArea);
    if (number < 0)
        return 0.0;
    static QImage scene;
    double best = 0.0;
    for (int shown = std::max(0, number - 1); shown <= number + 3; ++shown) {
        BusyScene::showNumber(scene, shown);
        best = std::max(best, PicturePsnr(picture.copy(area), scene.copy(area)));
    }
    return best;
}

} // namespace

Q_DECLARE_METATYPE(screencast::WindowMasks::Keep)

class TestWindowMasks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(scInitialize(nullptr), 0);
    }
    void cleanupTestCase() { scUninitialize(); }
    void init()
    {
        IncludeWindowClear();
        ExcludeWindowClear();
    }

    void leftOutWindowIsBlackWhereItStands_data();
    void leftOutWindowIsBlackWhereItStands();
    void windowMovedBetweenLooksIsMaskedAtBothPlaces_data();
    void windowMovedBetweenLooksIsMaskedAtBothPlaces();
    void leftOutBarShowsTheDesktopBeneathWhereItComposites_data();
    void leftOutBarShowsTheDesktopBeneathWhereItComposites();
    void leftOutWindowOverTheDesktopShowsItsPicture_data();
    void leftOutWindowOverTheDesktopShowsItsPicture();

private:
    // A recording of the whole screen, own windows left out, that has taken its first picture;
    // null when it could not start.
    CBasePtr<CScreenRecoderObject> startScreenRecording(const QString& path);
    // Such a recording for about durationMs; false when it could not.
    bool recordScreen(const QString& path, int durationMs);

    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/mask-test-XXXXXX") };
};

void TestWindowMasks::leftOutWindowIsBlackWhereItStands_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("madeAfterStart");
    QTest::addColumn<bool>("shownAfterStart");
    QTest::newRow("another program's window") << false << false << false;
    QTest::newRow("another program's window mapped after the start") << false << false << true;
    // As the control bar, made before the recording and shown once it runs.
    QTest::newRow("own window shown after the start") << true << false << true;
    QTest::newRow("own window made after the start") << true << true << true;
}

void TestWindowMasks::leftOutWindowIsBlackWhereItStands()
{
    QFETCH(bool, own);
    QFETCH(bool, madeAfterStart);
    QFETCH(bool, shownAfterStart);
    TestScreen screen;
    std::unique_ptr<LeftOutWindow> window;
    const auto makeWindow = [&] {
        if (own)
            window = std::make_unique<OwnWindow>();
        else
            window = std::make_unique<OtherProgramsWindow>();
    };
    QVector<QRect> frames; // where the window stands, in order; null before it shows
    if (!madeAfterStart)
        makeWindow();
    if (!shownAfterStart) {
        window->show();
        frames << screen.settledFrame(window->id());
        QVERIFY(!frames.last().isNull());
    } else {
        frames << QRect();
    }

    const QString path = m_dir.filePath(QStringLiteral("%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
    CBasePtr<CScreenRecoderObject> recorder = startScreenRecording(path);
    QVERIFY(recorder);
    QTest::qWait(300);
    if (madeAfterStart)
        makeWindow();
    if (shownAfterStart) {
        window->show();
        frames << screen.settledFrame(window->id());
        QVERIFY(!frames.last().isNull());
        QTest::qWait(500);
    }
    const QRect shownAt = frames.last();
    // The window manager places a window where it likes, at times where the move would take it.
    const QPoint target = shownAt.topLeft() == secondPlace ? firstPlace : secondPlace;
    QVERIFY(xdotool(
        { "windowmove", QString::number(window->id()), QString::number(target.x()), QString::number(target.y()) }));
    frames << screen.settledFrame(window->id(), shownAt);
    QVERIFY(!frames.last().isNull());
    QTest::qWait(500);
    recorder = nullptr;

    QVector<QRect> blackAllowed;
    for (const QRect& frame : frames)
        blackAllowed << frame.adjusted(-3, -3, 3, 3);
    QVector<PictureFacts> pictures;
    forEachPicture(path, [&](const RecordedPicture& picture) {
        pictures << examine(picture.image, blackAllowed);
        return true;
    });
    QVERIFY(pictures.size() >= 2);
    for (const PictureFacts& facts : pictures) {
        QVERIFY2(facts.strayBlack == 0 && facts.windowPixels == 0, qPrintable(describe(facts)));
    }
    QVERIFY2(blackJustAt(pictures.first(), frames.first()), qPrintable(describe(pictures.first())));
    QVERIFY2(
        std::any_of(pictures.begin(), pictures.end(), [&](const PictureFacts& f) { return blackJustAt(f, shownAt); }),
        "no picture shows the window left out where it was first shown");
    QVERIFY2(blackJustAt(pictures.last(), frames.last()), qPrintable(describe(pictures.last())));
}

void TestWindowMasks::windowMovedBetweenLooksIsMaskedAtBothPlaces_data()
{
    // The places black at each look, of A (where the window was), B (where it went) and E
    // (elsewhere): the picture was read between the looks, with the window at either place.
    QTest::addColumn<screencast::WindowMasks::Keep>("keep");
    QTest::addColumn<QStringList>("blackAtEachLook");
    QTest::newRow("left out") << screencast::WindowMasks::Keep::AllButListed << QStringList { "A", "AB", "B" };
    QTest::newRow("kept alone") << screencast::WindowMasks::Keep::OnlyListed << QStringList { "BE", "ABE", "AE" };
}

void TestWindowMasks::windowMovedBetweenLooksIsMaskedAtBothPlaces()
{
    QFETCH(screencast::WindowMasks::Keep, keep);
    QFETCH(QStringList, blackAtEachLook);
    const QRect a(20, 20, 60, 40);
    const QRect b(200, 150, 60, 40);
    const QMap<QChar, QPoint> places { { 'A', a.center() }, { 'B', b.center() }, { 'E', QPoint(300, 10) } };
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    {
        UnmanagedWindow window(connection, root, a);
        const quint32 id = window.id();
        screencast::WindowMasks masks(
            connection, root, [id] { return QVector<quint32> { id }; }, keep);
        for (int look = 0; look < blackAtEachLook.size(); ++look) {
            if (look == 1)
                window.moveTo(b.topLeft());
            QVERIFY(masks.update());
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            masks.paint(painter, picture.rect());
            painter.end();
            for (auto place = places.begin(); place != places.end(); ++place) {
                const bool black = picture.pixelColor(place.value()) == QColor(Qt::black);
                QVERIFY2(black == blackAtEachLook[look].contains(place.key()),
                    qPrintable(QStringLiteral("look %1 at %2").arg(look).arg(place.key())));
            }
        }
        QVERIFY2(!masks.update(), "nothing moved");
    }
    xcb_disconnect(connection);
}

CBasePtr<CScreenRecoderObject> TestWindowMasks::startScreenRecording(const QString& path)
{
    VideoOpt video;
    video.capture = CRect { 0, 0, double(screenArea.width()), double(screenArea.height()) };
    video.frameRate = 30;
    video.codec = RP_H264;
    video.quality = 3;
    CBasePtr<CScreenRecoderObject> recorder
        = scVideoRecord(nullptr, OutputVideo_MP4, path, video, AudioOpt(), MouseOpt(), false, WindowListOption_Exclude);
    if (!recorder)
        return nullptr;
    recorder->start();
    if (!QTest::qWaitFor([&] { return recorder->size() > 0; }, xserver::kTimeoutMs))
        return nullptr;
    return recorder;
}

bool TestWindowMasks::recordScreen(const QString& path, int durationMs)
{
    const CBasePtr<CScreenRecoderObject> recorder = startScreenRecording(path);
    if (!recorder)
        return false;
    QTest::qWait(durationMs);
    return true;
}

void TestWindowMasks::leftOutBarShowsTheDesktopBeneathWhereItComposites_data()
{
    QTest::addColumn<bool>("composited");
    QTest::newRow("compositing manager") << true;
    QTest::newRow("none") << false;
}

void TestWindowMasks::leftOutBarShowsTheDesktopBeneathWhereItComposites()
{
    QFETCH(bool, composited);
    TestScreen screen;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection, &xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    CompositingManager manager(connection);
    if (composited)
        QVERIFY(manager.start());
    BusyScene scene;
    scene.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene));
    // The scene stands for other programs' windows: kept, as the webcam's window is.
    IncludeWindowAdd(quint32(scene.winId()));
    TrayHost tray(connection, QRect(1600, 1000, 200, 24));
    tray.show(screen);
    const std::optional<screencast::WindowPlace> host = screencast::LocateWindow(connection, root, tray.id());
    QVERIFY(host && host->viewable);
    // Over the band that moves every picture, clear of the blocks that number it.
    BarWindow bar(QRect(300, 400, 714, 44));

    const QString hiddenPath = m_dir.filePath(QStringLiteral("bar-hidden-%1.mp4").arg(composited));
    if (composited)
        QVERIFY(recordScreen(hiddenPath, 1500));
    bar.widget().show();
    const QRect barFrame = screen.settledFrame(xcb_window_t(bar.widget().winId()));
    QVERIFY(!barFrame.isNull());
    const QString shownPath = m_dir.filePath(QStringLiteral("bar-shown-%1.mp4").arg(composited));
    QVERIFY(recordScreen(shownPath, 2000));

    // The first fault seen, if any, and the pictures looked at.
    QString fault;
    int pictures = 0;
    const auto judge = [&](const QString& path, const std::function<QString(const QImage&)>& faultIn) {
        pictures = 0;
        forEachPicture(path, [&](const RecordedPicture& picture) {
            ++pictures;
            fault = faultIn(picture.image);
            if (!fault.isEmpty())
                fault += QStringLiteral(" at %1 s of %2").arg(picture.seconds).arg(QFileInfo(path).fileName());
            return fault.isEmpty();
        });
    };
    // Without the bar the recording shows the scene where the bar would stand: the yardstick.
    if (composited) {
        judge(hiddenPath, [&](const QImage& image) {
            const double match = matchWithScene(image, barFrame);
            return match > 30.0 ? QString() : QStringLiteral("no bar: %1 dB").arg(match);
        });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(pictures > 10);
    }
    judge(shownPath, [&](const QImage& image) {
        // The tray host is never a black box: its own colour stands around the icon.
        const double hostBlack = shareOf(image, host->area, isBlack);
        const double hostOwn = shareOf(image, host->area, [](QRgb p) {
            return std::abs(qRed(p) - qRed(TrayHost::hostColour)) < 30
                && std::abs(qBlue(p) - qBlue(TrayHost::hostColour)) < 30;
        });
        if (hostBlack > 0.02 || hostOwn < 0.6)
            return QStringLiteral("tray host %1 black, %2 its colour").arg(hostBlack).arg(hostOwn);
        if (composited) {
            const double match = matchWithScene(image, barFrame);
            return match > 30.0 ? QString() : QStringLiteral("bar: %1 dB").arg(match);
        }
        const double black = shareOf(image, barFrame, isBlack);
        return black > 0.95 ? QString() : QStringLiteral("bar: %1 black").arg(black);
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(pictures > 20);
}

void TestWindowMasks::leftOutWindowOverTheDesktopShowsItsPicture_data()
{
    // The desktop's picture as programs that set it name it: a tile, or one of the screen's size.
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("tile") << QSize(64, 64);
    QTest::newRow("screen-sized") << screenArea.size();
}

void TestWindowMasks::leftOutWindowOverTheDesktopShowsItsPicture()
{
    QFETCH(QSize, pictureSize);
    const uint32_t sand = 0xe6c85a;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection, &xcb_disconnect);
    const xcb_screen_t* x = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_pixmap_t picture = xcb_generate_id(connection);
    xcb_create_pixmap(
        connection, x->root_depth, picture, x->root, uint16_t(pictureSize.width()), uint16_t(pictureSize.height()));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, picture, XCB_GC_FOREGROUND, &sand);
    const xcb_rectangle_t whole { 0, 0, uint16_t(pictureSize.width()), uint16_t(pictureSize.height()) };
    xcb_poly_fill_rectangle(connection, picture, gc, 1, &whole);
    xcb_free_gc(connection, gc);
    const char name[] = "_XROOTPMAP_ID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr), &std::free);
    QVERIFY(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, x->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1, &picture);
    CompositingManager manager(connection);
    QVERIFY(manager.start());
    {
        const QRect place(20, 20, 60, 40);
        UnmanagedWindow window(connection, x->root, place);
        const quint32 id = window.id();
        screencast::WindowMasks masks(
            connection, x->root, [id] { return QVector<quint32> { id }; }, screencast::WindowMasks::Keep::AllButListed,
            screencast::DesktopBeneath::open(QByteArray()));
        QVERIFY(masks.update());
        QCOMPARE(masks.changedBeneath(), place);
        QImage recorded(320, 240, QImage::Format_RGB32);
        recorded.fill(Qt::white);
        QPainter painter(&recorded);
        masks.paint(painter, recorded.rect());
        painter.end();
        QCOMPARE(recorded.pixel(place.center()), QColor(QRgb(sand)).rgb());
        QCOMPARE(recorded.pixel(place.bottomRight() + QPoint(1, 1)), QColor(Qt::white).rgb());
    }
    xcb_delete_property(connection, x->root, atom->atom);
    xcb_free_pixmap(connection, picture);
    xcb_flush(connection);
}

QTEST_MAIN(TestWindowMasks)
#include "tst_screencast_masks.moc"
