/*
 * Fills one dialog form with the texts and pictures for a single permission and acts on its two
 * links. setshowGuide() comes before exec(): it stores the kind that the texts, the pictures and
 * the settings link all depend on. A language change runs the same filling steps again, and
 * showing the dialog fits its height to the wrapped texts before centring it. The restart link
 * closes the dialog, asks the application to end and starts a detached shell that waits for this
 * process before it runs the program again.
 */
#include "DlgSetPermissions.h"

#include "Log.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/SystemSettingsPanes.h"
#include "foundation/Utils.h"
#include "ui_DlgSetPermissions.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPixmap>
#include <QProcess>

namespace {
const char* const kTag = "DlgSetPermissions";
// The brand that ships guide pictures of its own, named with this prefix.
const char* const kOwnPicturesBrand = "quorvel";

// Waits while the process $1 exists and is not a zombie, then runs the rest of the arguments as
// the program and its arguments. Everything comes in as separate arguments, never as shell text.
const char* const kWaitThenStart = "pid=$1; shift; "
                                   "while [ -e /proc/$pid ] && "
                                   "[ \"$(sed 's/^.*) //' /proc/$pid/stat 2>/dev/null | cut -c1)\" != Z ]; "
                                   "do sleep 0.1; done; "
                                   "exec \"$@\"";

// Built at first use, so it can be set whatever the order in which other statics are initialised.
// An empty starter means startAfterExit().
DlgSetPermissions::RestartStarter& restartStarter()
{
    static DlgSetPermissions::RestartStarter starter;
    return starter;
}

// Stems of the picture files. adjustLanuage() puts the folder and brand prefix in front and the
// language, scale and extension behind: "skin_cam1_" in English at scale 1 ends as
// "skin_cam1_en.png".
struct GuidePictures {
    QString step1;
    QString step2;
    QString promptTip; // empty: none
};

// Screen capture falls under the default here, while in textsOf() the default is the microphone. A
// new kind therefore needs a case in both.
GuidePictures picturesOf(Privacy_Setting kind)
{
    switch (kind) {
    case Privacy_Camera:
        return { "skin_screen_", "skin_cam1_", "skin_cam_" };
    case Privacy_Microphone:
        return { "skin_screen_", "skin_mic1_", "skin_mic_" };
    case Privacy_Accessibility:
        return { "skin_accessibility_", "skin_accessibility1_", QString() };
    default:
        return { "skin_screen_", "skin_screen1_", QString() };
    }
}
} // namespace

DlgSetPermissions::DlgSetPermissions(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui_DlgSetPermissions>())
{
    m_ui->setupUi(this);
    ensurePolished(); // the skin sets tipImage
    setWindowTitle(RyProductInfo::productName());
    // Leaves exec() with Rejected; the restart link leaves it with Accepted.
    connect(m_ui->btnFinish, &QPushButton::clicked, this, &QDialog::reject);
    for (QLabel* link : { m_ui->lblUrlReStart, m_ui->lblUrlOpenSet }) {
        // The links' href is only there to make the text look like a link. The click itself is
        // handled in eventFilter().
        link->setOpenExternalLinks(false);
        link->installEventFilter(this);
    }
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

// Defined here because deleting the form needs its complete type, which the header only declares.
DlgSetPermissions::~DlgSetPermissions() = default;

void DlgSetPermissions::setshowGuide(Privacy_Setting kind, bool full)
{
    m_kind = kind;
    if (full) {
        // These two kinds keep the page with the settings steps even when the system's prompt is
        // up; camera and microphone switch to the other page.
        const bool settingsSteps = kind == Privacy_ScreenCapture || kind == Privacy_Accessibility;
        m_ui->stackedWidget->setCurrentWidget(settingsSteps ? m_ui->page : m_ui->page_2);
    } else {
        // Both mirrored forms of the second icon are hidden, as adjustLanuage() hides only the one
        // that the language does not use. Nothing shows these frames again, so each guide needs a
        // new dialog.
        m_ui->frmSystem->hide();
        m_ui->frmIcon2->hide();
        m_ui->frmIcon2_R->hide();
        m_ui->stackedWidget->setCurrentWidget(m_ui->page);
    }
    setKindTexts();
    adjustLanuage();
}

void DlgSetPermissions::fitHeightToTexts()
{
    // A window does not grow by itself for wrapped text; give it the height its texts need.
    layout()->activate();
    // The width stays as it is and only the height follows. A layout whose height does not depend
    // on its width can answer -1, and then the size is left alone.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > 0)
        resize(width(), needed);
}

void DlgSetPermissions::setKindTexts()
{
    const KindTexts texts = textsOf(m_kind);
    // A restart picks up what the user changed outside the program; the mouse needs none.
    const bool restartNeeded = m_kind != Privacy_Accessibility;
    m_ui->lblUrlReStart->setVisible(restartNeeded);
    m_ui->lblText3->setText(texts.whatToDo);
    m_ui->lblText4->setText(texts.ifStillMissing);
    m_ui->lblText5->setText(
        tr("In the pop-up %1 prompt window, click the \"OK\" button to grant access.").arg(texts.shortName));
    m_ui->lblTittleTips->setText(texts.headline);
    m_ui->lblUrlReStart->setText(tr("<a href=\"..\">click here to restart the program</a>"));
    // The link is offered only where a settings program for the permission is installed.
    const std::optional<SystemSettingsPanes::Pane> pane = SystemSettingsPanes::paneFor(m_kind);
    // The pane is tested first, because a kind without one has nothing to hand to commandFor().
    m_ui->lblUrlOpenSet->setVisible(pane && SystemSettingsPanes::commandFor(*pane));
    m_ui->lblUrlOpenSet->setText(texts.settingsLink);
}

// Built anew at each call, so that tr() uses the language installed at that moment. The texts are
// rich text: translations must keep the tags, and the strings must stay in the order of the fields
// of KindTexts.
DlgSetPermissions::KindTexts DlgSetPermissions::textsOf(Privacy_Setting kind)
{
    switch (kind) {
    case Privacy_Camera:
        return {
            tr("Camera permissions are required for Webcam recording. Please follow the instructions below to grant access to camera."),
            tr("camera"),
            tr("The webcam is a video device (/dev/video0, /dev/video1, ...). Check that the camera is connected and "
               "that your user may open it: on most systems that means being in the \"video\" group (<b>sudo "
               "usermod -aG video $USER</b>), which takes effect at your next login."),
            tr("If another program is using the camera, close it.<br/>When the camera is ready,"),
            tr("<a href=\"..\">Open the camera settings</a>")
        };
    case Privacy_ScreenCapture:
        return {
            tr("Screen permissions are required for screen recording and screenshot. Please follow the instructions below to grant access to screen."),
            tr("screen"),
            tr("The screen is recorded from the X server of your session. Start the program in a desktop session "
               "(with DISPLAY set); on a Wayland desktop, allow the program when the desktop asks to share your "
               "screen."),
            tr("If you refused the desktop's request, start the recording again to be asked again.<br/>When the "
               "screen can be shared,"),
            QString()
        };
    // The restart link is hidden for this kind, so its last text is a full sentence. The other
    // kinds end in a clause that the restart link completes.
    case Privacy_Accessibility:
        return {
            tr("Accessibility permissions are required for screen recording with the mouse. Please follow the instructions below to grant Accessibility."),
            tr("accessibility"),
            tr("The mouse and the keyboard are read from the X server, which needs no permission. If the pointer is "
               "missing from recordings or the hotkeys do nothing, check that the program runs in an X11 session."),
            tr("On a Wayland desktop, the program sees the keys and the pointer only while one of its windows has "
               "focus."),
            tr("<a href=\"..\">Open the mouse settings</a>")
        };
    default:
        return {
            tr("Microphone permissions are required for recording. Please follow the instructions below to grant access to microphone."),
            tr("microphone"),
            tr("Sound is recorded through the sound server (PulseAudio, or PipeWire's PulseAudio server), which is "
               "not answering. Start it (<b>systemctl --user start pipewire-pulse</b>, or <b>pulseaudio "
               "--start</b>), then check in the sound settings that the microphone is connected and not muted."),
            tr("For system sound, let the program set it up when it offers to: its own script starts the sound "
               "server and adds an output to record where there is none.<br/>When the sound server answers,"),
            tr("<a href=\"..\">Open the sound settings</a>")
        };
    }
}

void DlgSetPermissions::adjustLanuage()
{
    QString language = RyResourceMgr::currentLanguage();
    // Decided before the language may fall back to English below, so an Arabic guide without
    // pictures of its own keeps its mirrored layout around the English ones. Another right-to-left
    // language has to be added here.
    const bool rightToLeft = language == QLatin1String("ar") || language == QLatin1String("ur");
    if (rightToLeft) {
        // The suffix works in opposite ways: for the icons the _R widget is the right-to-left one,
        // for the two step pictures it is the left-to-right one.
        for (QWidget* widget : std::initializer_list<QWidget*> {
                 m_ui->frmIcon2, m_ui->frmIcon1, m_ui->lblTittleIcon, m_ui->lblSysPic1_R, m_ui->lblSysPic2_R })
            widget->hide();
    } else {
        for (QWidget* widget : std::initializer_list<QWidget*> {
                 m_ui->frmIcon1_R, m_ui->frmIcon2_R, m_ui->lblTittleIcon_R, m_ui->lblSysPic1, m_ui->lblSysPic2 })
            widget->hide();
    }

    // Only the folder of the skin's picture counts; its file name is not used.
    const QString folder = QFileInfo(m_tipImage).path();
    const QString prefix = RyProductInfo::brand() == QLatin1String(kOwnPicturesBrand) ? QStringLiteral("/quorvel_")
                                                                                      : QStringLiteral("/");
    // One picture stands for the whole set, and it is looked up without "@2x" even on a dense
    // screen. A language must therefore ship all its pictures in both sizes, or some labels stay
    // empty instead of falling back to English.
    if (!QFile::exists(folder + prefix + QStringLiteral("skin_screen_") + language + QStringLiteral(".png")))
        language = QStringLiteral("en");
    const QString ending
        = language + (qApp->devicePixelRatio() > 1.0 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
    // An empty stem must stay an empty name, which loads as a null pixmap, rather than become a
    // path made of the folder and the ending alone.
    const auto fileOf
        = [&](const QString& stem) { return stem.isEmpty() ? QString() : folder + prefix + stem + ending; };

    const GuidePictures stems = picturesOf(m_kind);
    const QPixmap step1(fileOf(stems.step1));
    const QString step2File = fileOf(stems.step2);
    const QPixmap step2(step2File);
    const QPixmap promptTip(fileOf(stems.promptTip));
    // A size of 0*0 in the log means that the second picture could not be loaded.
    Log(kTag, 1, "image filepath: %s,  size = %d*%d", qUtf8Printable(step2File), step2.width(), step2.height());

    // These have to be the two labels that were not hidden above.
    QLabel* step1Label = rightToLeft ? m_ui->lblSysPic1 : m_ui->lblSysPic1_R;
    QLabel* step2Label = rightToLeft ? m_ui->lblSysPic2 : m_ui->lblSysPic2_R;
    for (const auto& [label, picture] :
        { std::pair<QLabel*, const QPixmap&>(step1Label, step1), std::pair<QLabel*, const QPixmap&>(step2Label, step2),
            std::pair<QLabel*, const QPixmap&>(m_ui->lblSysPic3, promptTip) }) {
        label->setPixmap(picture);
        // The label's size decides how large the picture appears, so the normal and the "@2x" file
        // fill the same area.
        label->setScaledContents(true);
        // Needed after a change of direction, when this label may still be hidden from the earlier
        // layout.
        label->show();
    }
}

void DlgSetPermissions::changeEvent(QEvent* event)
{
    RyDialogBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // The form resets the kind's texts; put them back in the new language.
        setKindTexts();
        // The pictures contain a language too, so they are chosen again along with the texts.
        adjustLanuage();
        // A hidden dialog is fitted in showEvent() instead.
        if (isVisible())
            fitHeightToTexts();
    }
}

void DlgSetPermissions::showEvent(QShowEvent* event)
{
    // Comes before the centring, which uses the resulting height.
    fitHeightToTexts();
    if (m_frameWindow) {
        const QRect frame = m_frameWindow->geometry();
        // Centre of the window less half the dialog: with a left edge at 100, a right edge at 900
        // and a dialog 400 wide, x is 500 - 200 = 300.
        move((frame.left() + frame.right()) / 2 - width() / 2, (frame.top() + frame.bottom()) / 2 - height() / 2);
    }
    RyDialogBase::showEvent(event);
}

bool DlgSetPermissions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The whole label takes the click, not just its words, and the event still goes on to the
        // base class afterwards.
        if (watched == m_ui->lblUrlOpenSet)
            OSServiceUtils::openSetting(m_kind);
        else if (watched == m_ui->lblUrlReStart)
            restartProgram();
    }
    return RyDialogBase::eventFilter(watched, event);
}

void DlgSetPermissions::restartProgram()
{
    accept();
    Settings::set(SettingsKeys::kRestart, true);
    // Only asks the event loops to end and returns at once, so the lines below still run. This
    // process is thus alive when its successor is launched, which is why the command carries its
    // process id.
    QCoreApplication::exit(0);

    // The program itself is not an argument of its own: arguments() starts with it.
    const RestartCommand command { QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1),
        QCoreApplication::applicationPid() };
    const RestartStarter& starter = restartStarter();
    const bool started = starter ? starter(command) : startAfterExit(command);
    // A failed start is only logged, since the program is already on its way out.
    Log(kTag, started ? 1 : 2, "restart %s: %s", started ? "started" : "failed to start",
        qUtf8Printable(command.program));
}

// Holds for the whole process, not for one dialog, so a test has to set null again when it is
// done.
void DlgSetPermissions::setRestartStarter(RestartStarter starter)
{
    restartStarter() = std::move(starter);
}

bool DlgSetPermissions::startAfterExit(const RestartCommand& command)
{
    // After the script, sh takes the next argument as $0, here "restart", and only then $1. For
    // process 4711 the script reads pid=4711, and after its shift "$@" is the program followed by
    // its arguments, with spaces in them intact.
    QStringList arguments { QStringLiteral("-c"), QString::fromLatin1(kWaitThenStart), QStringLiteral("restart"),
        QString::number(command.waitForPid), command.program };
    arguments += command.arguments;
    // True means that the shell was started; whether the program itself runs later is not known
    // here. Being detached, the shell outlives this process.
    return QProcess::startDetached(QStringLiteral("/bin/sh"), arguments);
}

// Passes on the headline as the label shows it, so the text follows the current kind and language.
RyModalRequest DlgSetPermissions::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    request.text = m_ui->lblTittleTips->text();
    return request;
}
