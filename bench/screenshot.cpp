// The engine's side of bench/screenshot: a screenshot of the whole 1920x1080
// display, edited through its canvas or not, then saved.
//
//   bench_screenshot desktop
//       shows a full-screen picture like a busy desktop (windows, text, a
//       photograph) until it is ended, for the others to capture
//   bench_screenshot plain <png> [<bmp>]
//       captures the display, selects all of it and saves it as PNG; with bmp
//       also as BMP (after the PNG is timed), for the ffmpeg program to encode
//   bench_screenshot edited <png>
//       the same, with 300 edits made with the pointer and the keys on the
//       overlay first (50 mosaic boxes, the rest shapes, texts and callouts),
//       then every edit undone and redone one by one
//
// Prints "save_ms=<ms>", and after editing also
// "edits=<n> undo_max_ms=<ms> redo_max_ms=<ms> undo_total_ms=<ms> redo_total_ms=<ms>";
// a step's time holds the overlay's repaint.

#include "engine/ScreenCast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

constexpr int kEdits = 300;
constexpr int kMosaicBoxes = 50; // every sixth edit

struct Quiet final : CImageCaptureCallback, CScreenCanvasCallback {
    void OnClose() override { closed = true; }
    bool OnScreenSelCompleted(CRect) override { return true; }
    void OnBeginResize() override { }
    void OnSizeChanged(CRect) override { }
    void OnEndResize() override { }
    void OnUndoRedoEnabled(bool, bool) override { }
    void OnNumberChanged(int) override { }
    bool closed = false;
};

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QWidget* shownTopLevel(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == title && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A desktop as a screenshot finds it: a gradient, windows full of text, a
// photograph-like picture; the same in every run.
QImage desktopPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient background(0, 0, size.width(), size.height());
    background.setColorAt(0, QColor(40, 70, 110));
    background.setColorAt(1, QColor(120, 60, 90));
    painter.fillRect(picture.rect(), background);
    QRandomGenerator random(11);
    const QStringList words = QStringLiteral(
        "the recorder keeps every picture it takes while the window moves over a folder of files with names and dates")
                                  .split(QLatin1Char(' '));
    for (int window = 0; window < 6; ++window) {
        const QRect frame(random.bounded(0, size.width() - 700), random.bounded(0, size.height() - 500),
            random.bounded(500, 900), random.bounded(350, 600));
        painter.fillRect(frame, QColor(245, 245, 245));
        painter.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 28)), QColor(60, 60, 70));
        painter.setPen(QColor(30, 30, 30));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        for (int line = 0; 40 + line * 18 < frame.height(); ++line) {
            QString text;
            for (int word = 0; word < 12; ++word)
                text += words.at(int(random.bounded(words.size()))) + QLatin1Char(' ');
            painter.drawText(frame.left() + 10, frame.top() + 46 + line * 18, text);
        }
    }
    // A photograph: smooth colours with fine grain.
    const QRect photo(size.width() - 620, size.height() - 440, 560, 380);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(photo.top() + y)) + photo.left();
        for (int x = 0; x < photo.width(); ++x) {
            const int grain = int(random.bounded(24));
            row[x] = qRgb((x * 255 / photo.width() + grain) & 0xff, (y * 255 / photo.height() + grain) & 0xff,
                (128 + (x ^ y) % 64 + grain) & 0xff);
        }
    }
    return picture;
}

class Desktop : public QWidget {
public:
    Desktop()
        : m_picture(desktopPicture(QGuiApplication::primaryScreen()->size()))
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

// Pointer and keys as the window system hands them to the overlay.
class Hand {
public:
    explicit Hand(QWidget& overlay)
        : m_overlay(overlay)
    {
    }

    void drag(const QVector<QPoint>& path)
    {
        send(QEvent::MouseButtonPress, path.first(), Qt::LeftButton, Qt::LeftButton);
        for (const QPoint& point : path.mid(1))
            send(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, path.last(), Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    }

    void type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&m_overlay, &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&m_overlay, &enter);
        QCoreApplication::processEvents();
    }

private:
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, button, held, Qt::NoModifier);
        QApplication::sendEvent(&m_overlay, &event);
    }

    QWidget& m_overlay;
};

// 300 edits over the display, each one step: shapes of every kind with pens of
// 2 to 8 pixels, and every sixth a mosaic box of a text line's to a paragraph's size.
int edit(CScreenCanvasObject& canvas, CImageCaptureObject& capture, Hand& hand, QSize display)
{
    QRandomGenerator random(5);
    const auto point
        = [&] { return QPoint(random.bounded(20, display.width() - 420), random.bounded(20, display.height() - 340)); };
    const int shapes[]
        = { Canvas_Rect, Canvas_Ellipse, Canvas_Arrow, Canvas_Brush, Canvas_Line, Canvas_Number, Canvas_Text };
    canvas.setColor(MakeColorRef(255, 230, 30, 30));
    canvas.setBackgroundColor(MakeColorRef(255, 255, 255, 255));
    canvas.setFontFamily(QStringLiteral("DejaVu Sans"));
    capture.blur(10);
    int made = 0;
    for (int step = 0; step < kEdits; ++step) {
        const QPoint from = point();
        if (step % 6 == 5) {
            canvas.start(Canvas_BoxBlur);
            hand.drag({ from, from + QPoint(random.bounded(80, 320), random.bounded(20, 160)) });
            ++made;
            continue;
        }
        const int shape = shapes[made % 7];
        canvas.setPenSize(shape == Canvas_Text ? 14 : shape == Canvas_Number ? 14 : 2 + random.bounded(7));
        canvas.start(shape);
        if (shape == Canvas_Number) {
            hand.drag({ from });
        } else if (shape == Canvas_Text) {
            hand.drag({ from });
            hand.type(QStringLiteral("note %1").arg(step));
        } else {
            QVector<QPoint> path { from };
            for (int i = 1; i <= (shape == Canvas_Brush ? 12 : 3); ++i)
                path << from + QPoint(i * random.bounded(5, 30), i * random.bounded(-10, 25));
            hand.drag(path);
        }
        ++made;
    }
    canvas.stop();
    return made;
}

// The longest and the total time of steps, in milliseconds, each with the repaint it causes.
QPair<double, double> timeSteps(int count, const std::function<void()>& step)
{
    double longest = 0;
    double total = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        QCoreApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        longest = std::max(longest, ms);
        total += ms;
    }
    return { longest, total };
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("desktop")) {
        Desktop desktop;
        desktop.show();
        return app.exec();
    }
    if ((mode != QLatin1String("plain") && mode != QLatin1String("edited")) || arguments.size() < 3) {
        std::fprintf(stderr, "usage: %s desktop | plain <png> [<bmp>] | edited <png>\n", argv[0]);
        return 2;
    }
    if (scInitialize(nullptr) != 0)
        return 1;
    UseDisplay(0);
    const QSize display = QGuiApplication::primaryScreen()->size();
    Quiet quiet;
    CBasePtr<CImageCaptureObject> capture = CreateImageCapture(&quiet);
    if (!capture || !waitFor([] { return shownTopLevel(QStringLiteral("Selection")) != nullptr; }, 5000)) {
        std::fprintf(stderr, "no capture\n");
        return 1;
    }
    capture->select(CRect { 0, 0, double(display.width()), double(display.height()) });

    if (mode == QLatin1String("edited")) {
        CScreenCanvasObject* canvas = capture->canvas(&quiet);
        if (!canvas)
            return 1;
        Hand hand(*shownTopLevel(QStringLiteral("Selection")));
        const int edits = edit(*canvas, *capture, hand, display);
        const QPair<double, double> undo = timeSteps(edits, [canvas] { canvas->undo(); });
        const QPair<double, double> redo = timeSteps(edits, [canvas] { canvas->redo(); });
        std::printf("edits=%d undo_max_ms=%.1f redo_max_ms=%.1f undo_total_ms=%.0f redo_total_ms=%.0f\n", edits,
            undo.first, redo.first, undo.second, redo.second);
    }
    QElapsedTimer save;
    save.start();
    const int saved = capture->save(ImageFile_PNG, arguments[2]);
    std::printf("save_ms=%.1f\n", save.nsecsElapsed() / 1e6);
    if (saved != 0)
        return 1;
    if (arguments.size() > 3 && capture->save(ImageFile_BMP, arguments[3]) != 0)
        return 1;
    capture = nullptr;
    scUninitialize();
    return 0;
}
