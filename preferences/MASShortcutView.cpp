#include "MASShortcutView.h"

#include "MASShortcutDefaultsObserver.h"

#include "Log.h"
#include "RyMessageBox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>

#include <iterator>

namespace {
const char* const kLogTag = "MASShortcutView";

// Key numbers (those of the stored format) that the field answers itself while recording.
constexpr int kKeyCodeDelete = 51;
constexpr int kKeyCodeForwardDelete = 117;
constexpr int kKeyCodeEscape = 53;

// The right-hand button is cut from the field's right end; titles keep this far from the sides.
constexpr int kHintButtonWidth = 32;
constexpr int kTitleInset = 7;
constexpr int kPreferredWidth = 200;
constexpr int kVerticalPadding = 10;
constexpr qreal kCornerRadius = 4.0;
constexpr int kFontPixelSize = 14;
// The fonts that have the escape sign draw it much smaller than the erase sign.
constexpr int kCancelGlyphPixelSize = 22;

// Text greys of the light and the dark skins.
constexpr qreal kLightTextGrey = 0.9;
constexpr qreal kDarkTextGrey = 0.271;

const QChar kDeleteGlyph(0x232B);
const QChar kCancelGlyph(0x238B);

// The one field that records, program-wide.
MASShortcutView* s_recordingView = nullptr;

// The standard buttons that stand for an error's recovery options, in option order.
constexpr QDialogButtonBox::StandardButton kOptionButtons[] = { QDialogButtonBox::Ok, QDialogButtonBox::Open };

// The modifier that a modifier key stands for. X reports an event's modifiers as they were before
// it, so the press of a modifier does not carry the modifier itself.
Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    default:
        return Qt::NoModifier;
    }
}

QString modifiersText(Qt::KeyboardModifiers modifiers)
{
    return MASShortcut(MASShortcut::kNoKey, MASShortcut::modifierFlagsOf(modifiers)).modifierFlagsString();
}

QString errorText(const MASShortcutError& error)
{
    if (error.recoverySuggestion.isEmpty())
        return error.description;
    return error.description + QStringLiteral("\n\n") + error.recoverySuggestion;
}
} // namespace

MASShortcutView::MASShortcutView(QWidget* parent)
    : QWidget(parent)
    // Until the frame hands over translated captions, the field speaks English.
    , m_strArray { QStringLiteral("Use Old Shortcut"), QStringLiteral("Type New Shortcut"), QStringLiteral("Cancel"),
        QStringLiteral("Type Shortcut"), QStringLiteral("No Shortcut"), QStringLiteral("Click to Type New Shortcut"),
        QStringLiteral("Delete Shortcut") }
{
    QFont titleFont = font();
    titleFont.setPixelSize(kFontPixelSize);
    setFont(titleFont);
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

MASShortcutView::~MASShortcutView()
{
    // First, so that nothing below reaches the store.
    m_defaultsObserver.reset();
    if (s_recordingView == this) {
        releaseKeyboard();
        s_recordingView = nullptr;
    }
}

void MASShortcutView::setShortcutValue(const std::optional<MASShortcut>& shortcut)
{
    if (m_shortcutValue == shortcut)
        return;
    m_shortcutValue = shortcut;
    update();
    emit shortcutValueChanged();
}

void MASShortcutView::setRecording(bool recording)
{
    if (recording) {
        if (!isEnabled())
            return;
        if (s_recordingView && s_recordingView != this)
            s_recordingView->setRecording(false);
        s_recordingView = this;
    }
    if (m_recording == recording)
        return;
    m_recording = recording;
    m_shortcutPlaceholder.clear();
    if (m_recording) {
        // The window's shortcuts ask the focused widget first; the grab brings the keys themselves,
        // also those another program has grabbed.
        setFocus(Qt::OtherFocusReason);
        grabKeyboard();
    } else {
        releaseKeyboard();
        if (s_recordingView == this)
            s_recordingView = nullptr;
    }
    update();
}

void MASShortcutView::useKeyCodeSetDefaulShortcut(int keyCode, bool force)
{
    if (!force && m_shortcutValue)
        return;
    setShortcutValue(MASShortcut(keyCode, MASShortcut::Command | MASShortcut::Control));
}

void MASShortcutView::setUseFontColor(bool light)
{
    m_whiteWolor = light;
    update();
}

void MASShortcutView::setMASLanuage(const QStringList& captions)
{
    for (int index = 0; index < CaptionCount && index < captions.size(); ++index)
        m_strArray[index] = captions.at(index);
    update();
}

void MASShortcutView::setAssociatedUserDefaultsKey(const QString& key)
{
    m_defaultsObserver.reset();
    if (!key.isEmpty())
        m_defaultsObserver = std::make_unique<MASShortcutDefaultsObserver>(this, key);
}

QString MASShortcutView::associatedUserDefaultsKey() const
{
    return m_defaultsObserver ? m_defaultsObserver->userDefaultsKey() : QString();
}

QColor MASShortcutView::textColor() const
{
    const qreal grey = m_whiteWolor ? kLightTextGrey : kDarkTextGrey;
    return QColor::fromRgbF(grey, grey, grey);
}

QSize MASShortcutView::sizeHint() const
{
    return QSize(kPreferredWidth, minimumSizeHint().height());
}

QSize MASShortcutView::minimumSizeHint() const
{
    return QSize(3 * kHintButtonWidth, fontMetrics().height() + kVerticalPadding);
}

bool MASShortcutView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // While recording every key is the field's, but Ctrl+W and Ctrl+Q end the recording and go
        // on to the window's commands.
        if (m_recording) {
            if (!MASShortcut::shortcutWithEvent(*static_cast<QKeyEvent*>(event)).shouldBypass()) {
                event->accept();
                return true;
            }
            setRecording(false);
        }
        break;
    case QEvent::KeyPress:
        // Before QWidget::event, which would move the focus on Tab.
        if (m_recording) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return event->isAccepted();
        }
        break;
    case QEvent::ToolTip:
        showToolTip(static_cast<QHelpEvent*>(event));
        return true;
    case QEvent::WindowDeactivate:
        if (!m_presentingError)
            setRecording(false);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MASShortcutView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath field;
    field.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(field, m_colorBacNormal);
    const QRect shortcutArea = shortcutRect();
    if (m_recording) {
        // The recording part looks pressed: its own ground, rounded where the field is.
        QPainterPath shortcutPart;
        shortcutPart.addRect(QRectF(0, 0, shortcutArea.right() + 1, height()));
        painter.fillPath(field.intersected(shortcutPart), m_colorBacRecording);
    }
    painter.strokePath(field, m_colorBorder);

    if (!m_shortcutValue && !m_recording) {
        drawTitle(painter, rect(), shortcutTitle(), Qt::AlignCenter);
        return;
    }
    painter.setPen(m_colorBorder);
    const qreal dividerX = shortcutArea.right() + 0.5;
    painter.drawLine(QPointF(dividerX, 1), QPointF(dividerX, height() - 1));
    if (m_recording) {
        QFont glyphFont = font();
        glyphFont.setPixelSize(kCancelGlyphPixelSize);
        painter.setFont(glyphFont);
        drawTitle(painter, rect(), kCancelGlyph, Qt::AlignRight);
        painter.setFont(font());
    } else {
        drawTitle(painter, rect(), kDeleteGlyph, Qt::AlignRight);
    }
    drawTitle(painter, shortcutArea, shortcutTitle(), Qt::AlignCenter);
}

QString MASShortcutView::shortcutTitle() const
{
    if (!m_recording)
        return m_shortcutValue ? m_shortcutValue->description() : caption(NoShortcut);
    if (m_hinting)
        return caption(m_shortcutValue ? UseOldShortcut : Cancel);
    if (!m_shortcutPlaceholder.isEmpty())
        return m_shortcutPlaceholder;
    return caption(m_shortcutValue ? TypeNewShortcut : TypeShortcut);
}

void MASShortcutView::drawTitle(
    QPainter& painter, const QRect& area, const QString& title, Qt::Alignment alignment) const
{
    QColor color = textColor();
    if (!isEnabled())
        color.setAlphaF(0.5);
    painter.setPen(color);
    const QRect inner = area.adjusted(kTitleInset, 0, -kTitleInset, 0);
    painter.drawText(inner, int(alignment | Qt::AlignVCenter),
        painter.fontMetrics().elidedText(title, Qt::ElideRight, inner.width()));
}

void MASShortcutView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const bool onHintButton = hintButtonRect().contains(event->pos());
    if (m_recording) {
        if (onHintButton)
            setRecording(false);
    } else if (m_shortcutValue && onHintButton) {
        setShortcutValue(std::nullopt);
    } else {
        setRecording(true);
    }
}

void MASShortcutView::mouseMoveEvent(QMouseEvent* event)
{
    setHinting(hintButtonRect().contains(event->pos()));
    QWidget::mouseMoveEvent(event);
}

void MASShortcutView::mouseReleaseEvent(QMouseEvent* event)
{
    // The press was the field's: passed on, the release would reach the page around the field as
    // a click beside it, which ends the recording just begun.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mouseReleaseEvent(event);
}

void MASShortcutView::leaveEvent(QEvent* event)
{
    setHinting(false);
    QWidget::leaveEvent(event);
}

void MASShortcutView::keyPressEvent(QKeyEvent* event)
{
    if (m_recording)
        recordKey(event);
    else
        QWidget::keyPressEvent(event);
}

void MASShortcutView::keyReleaseEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifier released = modifierOfKey(event->key());
    if (!m_recording || released == Qt::NoModifier) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    setShortcutPlaceholder(modifiersText(event->modifiers() & ~released));
}

void MASShortcutView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        setRecording(false);
        setHinting(false);
        update();
    }
    QWidget::changeEvent(event);
}

void MASShortcutView::hideEvent(QHideEvent* event)
{
    setRecording(false);
    QWidget::hideEvent(event);
}

QRect MASShortcutView::shortcutRect() const
{
    return rect().adjusted(0, 0, -kHintButtonWidth, 0);
}

QRect MASShortcutView::hintButtonRect() const
{
    return QRect(width() - kHintButtonWidth, 0, kHintButtonWidth, height());
}

QString MASShortcutView::caption(Caption index) const
{
    return m_strArray.at(index);
}

void MASShortcutView::setHinting(bool hinting)
{
    if (m_hinting == hinting)
        return;
    m_hinting = hinting;
    update();
}

void MASShortcutView::setShortcutPlaceholder(const QString& placeholder)
{
    if (m_shortcutPlaceholder == placeholder)
        return;
    m_shortcutPlaceholder = placeholder;
    update();
}

void MASShortcutView::showToolTip(QHelpEvent* event)
{
    if (!m_shortcutValue || m_recording || !isEnabled()) {
        QToolTip::hideText();
        event->ignore();
        return;
    }
    const bool onHintButton = hintButtonRect().contains(event->pos());
    QToolTip::showText(event->globalPos(), caption(onHintButton ? DeleteShortcut : ClickToTypeNewShortcut), this,
        onHintButton ? hintButtonRect() : shortcutRect());
}

void MASShortcutView::recordKey(QKeyEvent* event)
{
    event->accept();
    const Qt::KeyboardModifier pressedModifier = modifierOfKey(event->key());
    if (pressedModifier != Qt::NoModifier) {
        setShortcutPlaceholder(modifiersText(event->modifiers() | pressedModifier));
        return;
    }

    const MASShortcut shortcut = MASShortcut::shortcutWithEvent(*event);
    if (shortcut.keyCode() == kKeyCodeDelete || shortcut.keyCode() == kKeyCodeForwardDelete) {
        setShortcutValue(std::nullopt);
        setRecording(false);
        return;
    }
    if (shortcut.keyCode() == kKeyCodeEscape) {
        setRecording(false);
        return;
    }
    if (shortcut.shouldBypass()) {
        setRecording(false);
        event->ignore();
        return;
    }
    // Only modifiers so far, or a key that types nothing usable: wait for the key.
    if (shortcut.keyCodeString().isEmpty()) {
        setShortcutPlaceholder(shortcut.modifierFlagsString());
        return;
    }
    if (!shortcut.isValid()) {
        QApplication::beep();
        return;
    }
    MASShortcutError error;
    if (shortcut.isTakenError(&error)) {
        Log(kLogTag, 1, "%s is taken: %s", qUtf8Printable(shortcut.description()), qUtf8Printable(error.description));
        presentTakenError(error);
        return;
    }
    setShortcutValue(shortcut);
    setRecording(false);
}

void MASShortcutView::presentTakenError(const MASShortcutError& error)
{
    // The box needs the keyboard, and its taking the window's focus must not end the recording.
    const QPointer<MASShortcutView> alive(this);
    m_presentingError = true;
    releaseKeyboard();

    RyMessageBox box(window());
    box.setIcon(RyMessageBox::Warning);
    box.setLabelInfo(errorText(error));
    box.setButtons(QDialogButtonBox::NoButton);
    const int optionCount = qMin(error.recoveryOptions.size(), int(std::size(kOptionButtons)));
    for (int option = 0; option < optionCount; ++option) {
        QPushButton* button = box.addButton(error.recoveryOptions.at(option), kOptionButtons[option]);
        // The style's picture for the standing-in button (a folder for Open) says nothing of the option.
        if (option > 0)
            button->setIcon(QIcon());
    }
    if (optionCount == 0)
        box.addButton(tr("OK"), QDialogButtonBox::Ok);
    box.setDefaultButton(QDialogButtonBox::Ok);
    box.setEscapeButton(QDialogButtonBox::Ok);
    box.setWindowModality(Qt::WindowModal);
    box.adjustSize();
    const bool changeInSettings = box.exec() == kOptionButtons[1];

    MASShortcutError failure;
    if (changeInSettings && !MASShortcut::attemptRecoveryFromError(error, 1, &failure)
        && !failure.description.isEmpty())
        RyMessageBox::warning(window(), QString(), errorText(failure));
    if (!alive)
        return;
    m_presentingError = false;
    setShortcutPlaceholder(QString());
    if (m_recording)
        grabKeyboard();
}
