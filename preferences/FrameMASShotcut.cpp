/*
 * Binds the five shortcut fields of the frame to desktop hotkeys and passes their presses on. The
 * constructor walks recorders() and gives each field a callback that knows its RP_HotKey and a
 * CMASShortcut that ties field, callback and settings key together; a press then leaves through
 * SignalsTransfer. Defaults come after the binding. Field colours are refreshed on show, and
 * captions on a language change.
 */
#include "FrameMASShotcut.h"

#include "CMASShortcut.h"
#include "CMASShortcutaCallback.h"
#include "MASShortcutView.h"
#include "NsViewWidget.h"

#include "RyProductInfo.h"
#include "RySettings.h"
#include "foundation/SignalsTransfer.h"
#include "platform/session/DesktopSession.h"
#include "ui_FrameMASShotcut.h"

#include <QEvent>

#include <algorithm>
#include <vector>

namespace {
// Rows are picked by using the enum value as a plain index with no bounds check, so a new
// RP_HotKey needs its row at the matching position before it is bound.
struct HotKeyDefinition {
    const char* userDefaultsKey;
    int defaultKeyCode; // with Ctrl+Super
};

// By RP_HotKey. Key numbers: R 15, S 1, C 8, W 13, K 40.
constexpr HotKeyDefinition kHotKeys[] = {
    { "keysPause", 15 },
    { "keysStop", 1 },
    { "keysSnapshot", 8 },
    { "keysWebCam", 13 },
    { "keysFloat", 40 },
};

// Skins with a dark ground, whose fields need light text.
const char* const kLightTextSkins[] = { "Elegance", "Classic", "Simple", "Royal_Blue" };
} // namespace

// Announces one pressed hotkey to whoever listens on the hub.
class callback : public CMASShortcutaCallback {
public:
    explicit callback(RP_HotKey id)
        : m_id(id)
    {
    }

    void onAction() override { emit SignalsTransfer::instance()->hotKeyPressed(m_id); }

private:
    RP_HotKey m_id;
};

// The frame's registrations and the callbacks they run.
class testMASShotcutPriv {
public:
    void add(MASShortcutView* view, RP_HotKey id)
    {
        // The callback is stored first because AddShortcutView takes its raw pointer; held by
        // unique_ptr, it keeps its address when the vector grows.
        m_callbacks.push_back(std::make_unique<callback>(id));
        m_shortcuts.push_back(std::make_unique<CMASShortcut>());
        m_shortcuts.back()->AddShortcutView(
            view, m_callbacks.back().get(), QString::fromLatin1(kHotKeys[id].userDefaultsKey));
    }

private:
    std::vector<std::unique_ptr<callback>> m_callbacks;
    // Declared after the callbacks, so the hotkeys are unregistered before their callbacks go.
    std::vector<std::unique_ptr<CMASShortcut>> m_shortcuts;
};

FrameMASShotcut::FrameMASShotcut(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui_FrameMASShotcut>())
    , m_priv(std::make_unique<testMASShotcutPriv>())
{
    // Creates the fields, so it has to run before recorders() reads them.
    m_ui->setupUi(this);
    // The keys are grabbed through XWayland there, which hears only keys pressed in X11 windows.
    m_ui->lblWaylandFocus->setVisible(desktopsession::IsWayland());
    for (const auto& [recorder, id] : recorders())
        m_priv->add(recorder->shortcutView(), id);
    updateMASLanuage();
    // Not forced, so a shortcut that a field already has survives.
    setDefaulKeyCode(false);
}

// Defined here because the types behind both unique_ptr members are complete here. m_priv goes
// before m_ui, and the child widgets go later still, in the base class, so the fields outlive
// their bindings.
FrameMASShotcut::~FrameMASShotcut() = default;

std::array<std::pair<NsViewWidget*, RP_HotKey>, 5> FrameMASShotcut::recorders() const
{
    return { {
        { m_ui->viewFloat, HotKey_Float },
        { m_ui->viewPause, HotKey_PauseResume },
        { m_ui->viewSnapshot, HotKey_Snapshot },
        { m_ui->viewStop, HotKey_StartStop },
        { m_ui->viewWebCam, HotKey_WebCam },
    } };
}

void FrameMASShotcut::setDefaulKeyCode(bool force)
{
    for (const auto& [recorder, id] : recorders())
        recorder->setDefaulKeyCode(kHotKeys[id].defaultKeyCode, force);
}

void FrameMASShotcut::setCellDisenabled()
{
    for (const auto& [recorder, id] : recorders())
        recorder->setCellDisenabled();
}

void FrameMASShotcut::setPreviousRecord()
{
    // Hides the row and nothing more: the binding made in the constructor is untouched.
    m_ui->lblWebCam->hide();
    m_ui->viewWebCam->hide();
}

void FrameMASShotcut::setShortcutEnable(bool enabled)
{
    // The webcam field is left out and keeps its state.
    for (NsViewWidget* recorder : { m_ui->viewFloat, m_ui->viewPause, m_ui->viewSnapshot, m_ui->viewStop })
        recorder->setEnabled(enabled);
}

void FrameMASShotcut::updateMASLanuage()
{
    const QStringList captions { tr("Use Old Shortcut"), tr("Type New Shortcut"), tr("Cancel"), tr("Type Shortcut"),
        tr("No Shortcut"), tr("Click to Type New Shortcut"), tr("Delete Shortcut") };
    for (const auto& [recorder, id] : recorders())
        recorder->setMASMASLanuage(captions);
}

void FrameMASShotcut::updateFontColor()
{
    const QString skin = RySettings::currentSkin(RyProductInfo::defaultSkin());
    // The match is exact, so an unlisted skin gets dark text.
    const bool light = std::any_of(std::begin(kLightTextSkins), std::end(kLightTextSkins),
        [&skin](const char* name) { return skin == QLatin1String(name); });
    for (const auto& [recorder, id] : recorders())
        recorder->setMASFontColor(light ? MASFontColo_Light : MASFontColo_Dark);
}

void FrameMASShotcut::showEvent(QShowEvent* event)
{
    updateFontColor();
    QFrame::showEvent(event);
}

void FrameMASShotcut::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // retranslateUi() covers the form's own texts; the field captions are set from code and
        // need this second step.
        updateMASLanuage();
    }
    QFrame::changeEvent(event);
}
