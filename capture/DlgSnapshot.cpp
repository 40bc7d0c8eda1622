/*
 * Runs a screenshot from the engine's selection to a saved, copied or pinned picture.
 * createImageCapture starts the overlay, whose callbacks reach the dialog through Snapshot: a
 * completed selection opens the toolbar beside it, or in region-pick mode is saved straight away.
 * The toolbar's signals then drive the drawing canvas, which is fetched from the capture when
 * first needed and goes with it. Save, Copy and Pin take their picture from the capture before
 * deleteObjCapture drops it, and code that runs later must expect hasCapture to be false.
 */
#include "DlgSnapshot.h"

#include "Log.h"
#include "capture/FfColor.h"
#include "engine/ScreenCast.h"
#include "foundation/Clock.h"
#include "foundation/Utils.h"
#include "recorder/DeviceManager.h"
#include "recorder/EngineConvert.h"
#include "recorder/RecordParameter.h"
#include "ui_DlgSnapshot.h"

#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

namespace {

const char* const kLogTag = "DlgSnapshot";
const QString kStampFormat = QStringLiteral("yy-MM-dd_hh-mm-ss");

// How a screenshot of one image format is written: its extension, the filter handed on with the
// saved file, and the engine's image type.
struct SnapshotFormat {
    QString extension;
    QString filter;
    int imageType;
};

// A format outside the image formats falls back to PNG, so that Save always saves.
SnapshotFormat snapshotFormat(int format)
{
    const QString jpeg = QStringLiteral("JPEG (*.jpg *.jpeg)");
    switch (format) {
    case RP_GIF:
        return { QStringLiteral(".gif"), QStringLiteral("GIF (*.gif)"), ImageFile_GIF };
    case RP_JPG:
        return { QStringLiteral(".jpg"), jpeg, ImageFile_JPG };
    case RP_BMP:
        return { QStringLiteral(".bmp"), QStringLiteral("BMP (*.bmp)"), ImageFile_BMP };
    case RP_TIFF:
        return { QStringLiteral(".tiff"), QStringLiteral("TIFF (*.tiff)"), ImageFile_TIFF };
    // Same extension and filter as RP_JPG; just the engine's image type differs.
    case RP_JPEG:
        return { QStringLiteral(".jpg"), jpeg, ImageFile_JPG2 };
    default:
        return { QStringLiteral(".png"), QStringLiteral("PNG (*.png)"), ImageFile_PNG };
    }
}

// Works on its own copy, taken by value, so the caller's path keeps its separators.
QString withForwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A rectangle of the selected display in screen pixels, with inclusive corners; a completed
// selection's exclusive right and bottom edges step back one pixel.
QRect toScreenCorners(CRect displayRect, bool exclusiveEdges)
{
    // A completed selection from 100 to 300 on the screen covers pixels 100 to 299: with exclusive
    // edges the QRect gets right 299 and, its corners being inclusive, a width of 200.
    const CRect screen = ConvertCurrentDisplayRectToScreen(displayRect);
    const double edge = exclusiveEdges ? 1.0 : 0.0;
    return QRect(
        QPoint(int(screen.left), int(screen.top)), QPoint(int(screen.right - edge), int(screen.bottom - edge)));
}

} // namespace

// Holds the engine capture and hears its overlay.
class DlgSnapshot::Snapshot final : public CImageCaptureCallback {
public:
    explicit Snapshot(DlgSnapshot* dialog);
    // Members are destroyed in reverse order, which would take canvasEvents away before the
    // capture. Releasing here lets go of the capture while its canvas listener still exists.
    ~Snapshot() override { release(); }

    CBasePtr<CImageCaptureObject> capture;
    CScreenCanvasObject* canvas = nullptr; // the capture's, forgotten with it
    std::unique_ptr<CanvasEvent> canvasEvents;

    void release()
    {
        canvas = nullptr;
        capture = nullptr;
    }

    void OnClose() override { m_dialog->onOverlayClosed(); }
    bool OnScreenSelCompleted(CRect rect) override
    {
        const QRect selection = toScreenCorners(rect, true);
        Log(kLogTag, 1, "finised rect left:%d, top:%d, right:%d, buttom:%d", selection.left(), selection.top(),
            selection.right(), selection.bottom());
        m_dialog->OnStartEdit(selection);
        return true;
    }
    // The toolbar is out of the way while the selection is resized; OnSizeChanged goes on placing
    // the hidden window, and OnEndResize shows it at its last place.
    void OnBeginResize() override { m_dialog->hide(); }
    void OnSizeChanged(CRect rect) override
    {
        const QRect selection = toScreenCorners(rect, false);
        Log(kLogTag, 1, "changed rect letg:%d, top:%d, right:%d, buttom:%d", selection.left(), selection.top(),
            selection.right(), selection.bottom());
        m_dialog->OnSizeChanged(selection);
    }
    void OnEndResize() override { m_dialog->OnEndResize(); }

private:
    DlgSnapshot* const m_dialog;
};

// Hears the capture's drawing canvas.
class DlgSnapshot::CanvasEvent final : public CScreenCanvasCallback {
public:
    explicit CanvasEvent(DlgSnapshot* dialog)
        : m_dialog(dialog)
    {
    }

    // Undo and Redo are always offered; the canvas ignores what it cannot do.
    void OnUndoRedoEnabled(bool, bool) override { }
    void OnNumberChanged(int number) override { m_dialog->OnNumberChanged(number); }

private:
    DlgSnapshot* const m_dialog;
};

DlgSnapshot::Snapshot::Snapshot(DlgSnapshot* dialog)
    : canvasEvents(std::make_unique<CanvasEvent>(dialog))
    , m_dialog(dialog)
{
}

DlgSnapshot::DlgSnapshot(QWidget* parent, bool regionPick)
    : RyDialogBase(parent)
    , m_ui(std::make_unique<Ui_DlgSnapshot>())
    , m_regionPick(regionPick)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    // No capture is held yet: the overlay starts in createImageCapture, so the owner can connect
    // to the signals first.
    m_snapshot = std::make_unique<Snapshot>(this);

    FfColor* toolbar = m_ui->frmEdit;
    connect(toolbar, &FfColor::redo, this, &DlgSnapshot::onRedo);
    connect(toolbar, &FfColor::undo, this, &DlgSnapshot::onUndo);
    connect(toolbar, &FfColor::startCanvs, this, &DlgSnapshot::onStartCanvas);
    connect(toolbar, &FfColor::stopCanvs, this, &DlgSnapshot::onStopCanvas);
    connect(toolbar, &FfColor::clear, this, &DlgSnapshot::onClear);
    connect(toolbar, &FfColor::blurChanged, this, &DlgSnapshot::onChangeBlur);
    connect(m_ui->btnSaveToDisc, &QToolButton::clicked, this, &DlgSnapshot::onSave);
    connect(m_ui->btnCopy, &QToolButton::clicked, this, &DlgSnapshot::onCopy);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &DlgSnapshot::OnClose);
    connect(m_ui->btnFull, &QToolButton::clicked, this, &DlgSnapshot::onFull);
    connect(m_ui->btnPainToScreen, &QToolButton::clicked, this, &DlgSnapshot::onPaintToScreen);

    // Enabled by OnStartEdit, once there is a selection to act on.
    m_ui->frmAction->setEnabled(false);
    toolbar->setHasBlur(true);
    postCreateDerivedDialog(false, false, nullptr);
    SetZoomTipsFormat(tr("%d x %d\nLeft:%d Top:%d"));
    Utils::setTopWindowLevel(this, false);
}

// Defined here, where Ui_DlgSnapshot and Snapshot are complete types, as unique_ptr needs.
// m_snapshot is declared after m_ui and so goes first: the capture is released while the widgets
// its callbacks use still exist.
DlgSnapshot::~DlgSnapshot() = default;

bool DlgSnapshot::createImageCapture()
{
    // A canvas pointer from the previous capture would dangle once the assignment below replaces
    // that capture, so it is forgotten first.
    m_snapshot->canvas = nullptr;
    m_snapshot->capture = CreateImageCapture(m_snapshot.get());
    if (!m_snapshot->capture)
        Log(kLogTag, 2, "the screen selection could not start");
    return hasCapture();
}

bool DlgSnapshot::hasCapture() const
{
    return bool(m_snapshot->capture);
}

CScreenCanvasObject* DlgSnapshot::canvas()
{
    // Fetched once per capture, with canvasEvents as its listener; if the engine gave none, the
    // next call tries again.
    if (!m_snapshot->canvas && hasCapture())
        m_snapshot->canvas = m_snapshot->capture->canvas(m_snapshot->canvasEvents.get());
    return m_snapshot->canvas;
}

void DlgSnapshot::deleteObjCapture()
{
    m_snapshot->release();
}

void DlgSnapshot::OnStartEdit(QRect rect)
{
    if (m_regionPick) {
        onCusSnapshotSave(rect);
        return;
    }
    m_ui->frmAction->setEnabled(true);
    show();
    OnSizeChanged(rect);
}

void DlgSnapshot::OnSizeChanged(QRect rect)
{
    // Kept so that resizeEvent can place the toolbar again. The toolbar is right-aligned with the
    // selection and goes below it, else above it, else to the top of the display. On a display of
    // 1920 x 1080 at ratio 1.5, a 400 x 53 window counts as 600 x 80 pixels. A selection with
    // right 1500 and bottom 700 gives x 900 and y 700, so move gets 600, 467. With bottom 1050 and
    // top 300 there is no room below, and y becomes 220.
    m_selection = rect;
    const int display = RecordParameter::instance()->getUseDisplayIndex();
    const QRect screen = DeviceManager::instance()->getFullScreenRect(display);
    // The selection and the display are in physical pixels, the window in logical ones.
    const qreal ratio = devicePixelRatioF();
    const int width = int(std::lround(this->width() * ratio));
    const int height = int(std::lround(this->height() * ratio));
    int x = rect.right() - width;
    int y = 0;
    if (rect.bottom() + height < screen.bottom())
        y = rect.bottom();
    else if (rect.top() - height >= screen.top())
        y = rect.top() - height;
    else
        y = screen.top();
    // A selection near the left edge may leave too little room: right 300 with a 600 pixel toolbar
    // gives -300, which becomes the display's left edge.
    if (x < screen.left())
        x = screen.left();
    move(int(std::lround(x / ratio)), int(std::lround(y / ratio)));
}

void DlgSnapshot::OnEndResize()
{
    show();
}

void DlgSnapshot::OnNumberChanged(int number)
{
    setNumberChange(number);
}

void DlgSnapshot::setNumberChange(int number)
{
    // The toolbar ignores the value and steps its number box up by one.
    m_ui->frmEdit->setNumberNumber(number);
}

void DlgSnapshot::onStartCanvas(int shape)
{
    // FfColor announces Canvas_None when a setting changes while no tool is active; that must not
    // start the canvas.
    if (shape == Canvas_None || !hasCapture())
        return;
    const FfColor* toolbar = m_ui->frmEdit;
    const ColorRef pen = qColor2ColorRef(toolbar->getColor());
    const ColorRef background = qColor2ColorRef(toolbar->getBackgroundColor());
    const QString font = canvasFontFamily();
    // Text is sized by the font list, the other tools by the width behind the size buttons.
    const int size = toolbar->getCanvsType() == Canvas_Text ? toolbar->getFontSize() : toolbar->getPainterSize();
    CScreenCanvasObject* target = canvas();
    if (!target)
        return;
    if (shape == Canvas_Number) {
        // A callout is a disc in the background colour with its number in the pen colour.
        target->setNumber(toolbar->numberNumber());
        target->setPenSize(size);
        target->setColor(background);
        target->setBackgroundColor(pen);
    } else {
        target->setPenSize(size);
        target->setColor(pen);
        target->setBackgroundColor(background);
    }
    // Number, size, colours and font are all set before start. A later change of a setting arrives
    // here as another startCanvs, so the canvas is started again with the new values.
    target->setFontFamily(font);
    target->start(shape);
    Log(kLogTag, 1, "screen canvas start Information: shapes: %d, size: %d, font: %s", shape, size,
        qUtf8Printable(font));
}

void DlgSnapshot::onStopCanvas()
{
    // Null without a capture, so a toolbar signal that arrives after the release does nothing.
    // Clear, undo and redo rely on the same test.
    if (CScreenCanvasObject* target = canvas())
        target->stop();
}

void DlgSnapshot::onClear()
{
    if (CScreenCanvasObject* target = canvas())
        target->clear();
}

void DlgSnapshot::onUndo()
{
    if (CScreenCanvasObject* target = canvas())
        target->undo();
}

void DlgSnapshot::onRedo()
{
    if (CScreenCanvasObject* target = canvas())
        target->redo();
}

void DlgSnapshot::onChangeBlur(int value)
{
    // The blur strength is set on the capture itself, so it neither needs the canvas nor passes
    // through onStartCanvas.
    if (hasCapture())
        m_snapshot->capture->blur(value);
}

void DlgSnapshot::onSave()
{
    hide();
    const SnapshotFormat format = snapshotFormat(RecordParameter::instance()->usedImgFmt());
    const QString name = QStringLiteral("Snapshot_%1").arg(Clock::now().toString(kStampFormat));
    const QString path = withForwardSlashes(Utils::getRecorderTmpRoot() + QLatin1Char('/') + name) + format.extension;
    // Having no capture counts as a failed save: -1 leads to finished(0). Success emits
    // pictureSave alone and leaves the end of the dialog to the owner. The picture must be written
    // before the release that follows, which drops its source.
    const int saved = hasCapture() ? m_snapshot->capture->save(format.imageType, path) : -1;
    deleteObjCapture();
    if (saved < 0) {
        Log(kLogTag, 2, "snapshot save faild!");
        emit finished(0);
        return;
    }
    emit pictureSave(path, format.filter);
}

void DlgSnapshot::onCopy()
{
    if (hasCapture())
        m_snapshot->capture->copy();
    deleteObjCapture();
    emit finished(0);
}

void DlgSnapshot::onCusSnapshotSave(QRect rect)
{
    // The program's own data folder: a fixed name in the shared temporary folder could be a link
    // that another user planted.
    QString path = withForwardSlashes(Utils::getAppDataLocation() + QStringLiteral("/cussnapshot.png"));
    // Removes the picture of an earlier pick, so that a failed save does not leave an old one
    // under this name.
    QFile::remove(path);
    const int saved = hasCapture() ? m_snapshot->capture->save(ImageFile_PNG, path) : -1;
    if (saved < 0) {
        Log(kLogTag, 2, "snapshot save faild!");
        path.clear();
    }
    emit cusSnapshotSave(path, rect);
    // The overlay is still inside its own callback: release it once that has returned.
    QTimer::singleShot(1, this, &DlgSnapshot::deleteObjCapture);
}

void DlgSnapshot::onPaintToScreen()
{
    const QString path = withForwardSlashes(Utils::getAppDataLocation() + QStringLiteral("/paintToScreen.png"));
    // The picture is read back into memory before the signal goes out, so the next pin can
    // overwrite the same file without changing the picture already handed over.
    if (hasCapture() && m_snapshot->capture->save(ImageFile_PNG, path) == 0)
        emit paintToScreen(QImage(path));
    deleteObjCapture();
    emit finished(0);
}

void DlgSnapshot::onFull()
{
    if (!hasCapture())
        return;
    // The engine's right and bottom edges are exclusive: the whole display ends at its size.
    const QRect display = DeviceManager::instance()->getSelectedDisplayRect();
    // A 1920 x 1080 display is selected as 0, 0, 1920, 1080, relative to the display; reported
    // back as a completed selection, it ends at pixel 1919, 1079.
    m_snapshot->capture->select(CRect { 0.0, 0.0, double(display.width()), double(display.height()) });
}

void DlgSnapshot::OnClose()
{
    // The Close button and Escape on the dialog do nothing in region-pick mode; a pick ends with a
    // completed selection or through onOverlayClosed.
    if (m_regionPick)
        return;
    deleteObjCapture();
    onCancelWindow();
}

void DlgSnapshot::onOverlayClosed()
{
    if (!m_regionPick) {
        OnClose();
        return;
    }
    // A cancelled pick hands back no picture, so that the one who asked for it comes back.
    deleteObjCapture();
    emit cusSnapshotSave(QString(), QRect());
}

void DlgSnapshot::onCancelWindow()
{
    emit finished(0);
}

void DlgSnapshot::keyPressEvent(QKeyEvent* event)
{
    // The event is not passed to the base class, so no key handling of a dialog, such as Enter or
    // Escape, runs there. Escape takes the same path as the Close button and so releases the
    // capture too.
    if (event->key() == Qt::Key_Escape)
        OnClose();
}

void DlgSnapshot::resizeEvent(QResizeEvent* event)
{
    // Before the first selection m_selection is a null rectangle, which is not valid, so early
    // resizes move nothing.
    RyDialogBase::resizeEvent(event);
    // The toolbar grows and shrinks with the tool's settings: it keeps its place beside the selection.
    if (isVisible() && m_selection.isValid())
        OnSizeChanged(m_selection);
}

void DlgSnapshot::showEvent(QShowEvent* event)
{
    RyDialogBase::showEvent(event);
    // Repeated at each show during a capture, because resizing the selection hides the toolbar and
    // shows it again.
    if (hasCapture())
        Utils::keepAboveOverlays(this);
}
