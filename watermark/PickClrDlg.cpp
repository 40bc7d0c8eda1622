/*
 * Builds a popup of colour swatches from a JSON palette and reports the chosen colour through
 * sigSelColor. The constructor reads the palette into process-wide variables that later popups
 * reuse, then creates one checkable button per valid colour and a last button for the full colour
 * dialog. Both ways of choosing update m_curClr before the signal goes out, whereas setClr()
 * changes it silently. The background is a pixmap prepared for the current size, rebuilt when the
 * image or the size changes and only drawn while painting.
 */
#include "PickClrDlg.h"

#include "Log.h"
#include "NinePatch.h"
#include "RyColorDialog.h"
#include "RyResourceMgr.h"
#include "foundation/Utils.h"
#include "ui_PickClrDlg.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolButton>
#include <QVector>

namespace {
const char* const kLogTag = "PickClrDlg";
// The background's corners that stretching leaves as drawn.
const int kBackgroundCorner = 50;

// The palette, read from the file once per process: the swatch colours row by row and the size of
// the grid. Empty until the file gives at least one row, so a failed read is tried again.
QVector<QStringList> g_clrsTab;
int g_nRow = 0;
int g_nCol = 0;
QString g_paletteFile;

QString paletteFile()
{
    return g_paletteFile.isEmpty() ? RyResourceMgr::resourcesPath() + QStringLiteral("/clrsTab/clrsTab.json")
                                   : g_paletteFile;
}
} // namespace

PickClrDlg::PickClrDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_PickClrDlg>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The skin sets clrBg while polishing.
    ensurePolished();
    // The palette must be in the shared variables before the buttons are laid out, and
    // adjustSize() can only fit the popup once the buttons are in the grid.
    readJosnFile();
    layoutUI_Btns();
    adjustSize();
    Utils::setTopWindowLevel(this, false);
}

PickClrDlg::~PickClrDlg() = default;

// Affects popups created afterwards; one that already exists keeps its buttons, because they are
// built only in the constructor. An empty path selects the file among the resources again.
void PickClrDlg::setPaletteFile(const QString& path)
{
    g_paletteFile = path;
    g_clrsTab.clear();
    g_nRow = 0;
    g_nCol = 0;
}

void PickClrDlg::readJosnFile()
{
    if (!g_clrsTab.isEmpty())
        return;
    const QString path = paletteFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Log(kLogTag, 2, "palette file %s cannot be read", qUtf8Printable(path));
        return;
    }
    QByteArray text = file.readAll();
    file.close();
    // The text ends at the first NUL byte, if there is one: the JSON parser would reject bytes
    // that follow the document.
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        Log(kLogTag, 2, "palette file %s is not valid JSON: %s", qUtf8Printable(path),
            qUtf8Printable(error.errorString()));
        return;
    }
    const QJsonObject palette = document.object();
    // A missing or non-numeric size becomes 0, and layoutUI_Btns() then creates no button at all.
    // With valid sizes but no colour table, the "more" button is still created.
    g_nRow = palette.value(QStringLiteral("row")).toInt();
    g_nCol = palette.value(QStringLiteral("col")).toInt();
    const QJsonValue table = palette.value(QStringLiteral("clrTab"));
    if (!table.isArray())
        return;
    for (const QJsonValue& row : table.toArray()) {
        QStringList colours;
        // An entry that is not a string is kept as an empty one, so the colours after it stay in
        // their columns; layoutUI_Btns() skips it and leaves its cell free.
        for (const QJsonValue& colour : row.toArray())
            colours << colour.toString();
        g_clrsTab << colours;
    }
}

void PickClrDlg::layoutUI_Btns()
{
    m_swatches = new QButtonGroup(this);
    m_swatches->setExclusive(true);
    QGridLayout* grid = m_ui->gridLayout;

    // The last cell of the grid is the "more" button's, even when the file puts a colour there.
    const bool hasMore = g_nRow > 0 && g_nCol > 0;
    // Both the declared size and the actual data limit the loops, so short rows leave gaps and
    // surplus entries are ignored. With 5 rows and 8 columns, the cell at row 4, column 7 is kept
    // for the "more" button.
    for (int r = 0; r < g_nRow && r < g_clrsTab.size(); ++r) {
        const QStringList& colours = g_clrsTab.at(r);
        for (int c = 0; c < g_nCol && c < colours.size(); ++c) {
            const QString& colour = colours.at(c);
            if ((hasMore && r == g_nRow - 1 && c == g_nCol - 1) || !QColor::isValidColor(colour))
                continue;
            auto* swatch = new QToolButton(m_ui->frmAllBtns);
            swatch->setObjectName(QStringLiteral("btnColor"));
            swatch->setStyleSheet(QStringLiteral("background-color:%1").arg(colour));
            // The palette's own text travels with the button: setColor() turns it back into a
            // colour and setClr() compares against it.
            swatch->setProperty("color", colour);
            swatch->setFocusPolicy(Qt::NoFocus);
            swatch->setCheckable(true);
            connect(swatch, &QToolButton::clicked, this, &PickClrDlg::setColor);
            grid->addWidget(swatch, r, c);
            m_swatches->addButton(swatch);
        }
    }
    if (!hasMore)
        return;
    auto* more = new QToolButton(m_ui->frmAllBtns);
    more->setObjectName(QStringLiteral("btnMore"));
    more->setFocusPolicy(Qt::NoFocus);
    connect(more, &QToolButton::clicked, this, &PickClrDlg::showCustomColor);
    grid->addWidget(more, g_nRow - 1, g_nCol - 1);
}

void PickClrDlg::setColor()
{
    // One slot serves all swatches, so the clicked one is known only through sender(); a direct
    // call has no sender and does nothing.
    auto* swatch = qobject_cast<QAbstractButton*>(sender());
    if (!swatch)
        return;
    {
        const QSignalBlocker blocker(swatch);
        swatch->setChecked(true);
    }
    QColor colour;
    colour.setNamedColor(swatch->property("color").toString());
    m_curClr = colour;
    emit sigSelColor(colour);
}

void PickClrDlg::setClr(const QColor& clr)
{
    m_curClr = clr;
    // The comparison is by text. name() gives lowercase #rrggbb without alpha, so a palette entry
    // "#FF8000" matches the colour 255, 128, 0 once it is lowercased.
    const QString name = clr.name();
    for (QAbstractButton* swatch : m_swatches->buttons()) {
        if (swatch->property("color").toString().toLower() == name) {
            swatch->setChecked(true);
            return;
        }
    }
}

void PickClrDlg::showCustomColor()
{
    // Cancelling leaves the current colour as it was and emits nothing.
    RyColorDialog dialog(m_curClr, this);
    dialog.adjuestDlgSizeAndShow(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_curClr = dialog.currentColor();
    emit sigSelColor(m_curClr);
}

void PickClrDlg::setClrBg(const QImage& image)
{
    if (image == m_clrBg)
        return;
    m_clrBg = image;
    updateBackground();
    update();
}

void PickClrDlg::updateBackground()
{
    const QPixmap source = QPixmap::fromImage(m_clrBg);
    m_background = NinePatch(&source, kBackgroundCorner, kBackgroundCorner, width(), height());
}

bool PickClrDlg::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // Closing only hides the popup: it is no choice, so the dialog is not rejected.
        return true;
    // The widget already has its new size when this event arrives, so width() and height() give
    // the size the background needs.
    case QEvent::Resize:
        updateBackground();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void PickClrDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_background);
}

void PickClrDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(QString());
}

void PickClrDlg::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    // A popup also receives presses made outside it. Those are left to the base class, which
    // closes the popup, and must not start a drag.
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    m_pressed = true;
    m_pressGlobalPos = event->globalPos();
    m_pressWindowPos = pos();
}

void PickClrDlg::mouseMoveEvent(QMouseEvent* event)
{
    // The window moves by the mouse's total distance since the press, so rounding or skipped
    // events do not add up. Pressed at 500,300 with the window at 400,200, a move to 520,310 puts
    // the window at 420,210.
    if (m_pressed)
        move(m_pressWindowPos + event->globalPos() - m_pressGlobalPos);
    QDialog::mouseMoveEvent(event);
}

void PickClrDlg::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
}
