/*
 * Turns what the user does with the panel's size widgets into a stored recording region and a
 * region box that match. Sizes come from the "Custom" menu, the size inputs, a drawn region or a
 * change of display. Each path works out a rectangle and writes it to RecordParameter, which the
 * other handlers read back as the current region. The inputs are written under signal blockers, so
 * a change made by code is not taken for one made by the user. The around-mouse menu leaves the
 * region alone: it sets a recording option and emits recordRequested.
 */
#include "RegionSizeControls.h"

#include "CustomSpin.h"
#include "foundation/widgets/CustomMenu.h"
#include "platform/framework/RyComboboxViewItemDelegate.h"
#include "platform/framework/Settings.h"
#include "platform/framework/SettingsKeys.h"
#include "platform/logging/Log.h"
#include "recorder/DeviceManager.h"
#include "recorder/RecordParameter.h"
#include "recorder/RegionRules.h"
#include "recorder/ScreenRegion.h"
#include "ui_MainWindow.h"

#include <QPair>

namespace {
// The panel's log lines keep the panel's tag.
const char* const kTag = "MainWindow";
// The display list's rows have their text this far from the left edge.
const int kDisplayRowTextMargin = 8;
// The around-mouse "Current area" refuses a region narrower or lower than this.
const int kCurrentAreaMinimum = 65;

struct AroundMouseSize {
    const char* text;
    // Kept as the menu action's data, so onAroundMouseRecord takes the size from here and never
    // parses the text.
    QSize size;
};
// The sizes of the around-mouse menu, in menu order; an empty text is a separator.
const AroundMouseSize kAroundMouseSizes[] = {
    { "", {} },
    { "1920x1080 (1080p)", { 1920, 1080 } },
    { "1280x720 (720p)", { 1280, 720 } },
    { "854x480 (480p)", { 854, 480 } },
    { "", {} },
    { "1024x768", { 1024, 768 } },
    { "640x480", { 640, 480 } },
    { "480x360", { 480, 360 } },
    { "320x240", { 320, 240 } },
    { "192x144", { 192, 144 } },
    { "", {} },
    { "2436x1124 (iPhone X)", { 2436, 1124 } },
    { "1920x1080 (iPhone 6/6s/7/8 Plus)", { 1920, 1080 } },
    { "1334x750 (iPhone 6/6s/7/8)", { 1334, 750 } },
    { "1136x640 (iPhone 5/5s)", { 1136, 640 } },
    { "1024x768 (ipad)", { 1024, 768 } },
};
} // namespace

// Starts with full screen marked and the lock icon read from the stored setting. The display's
// limits are not applied here; fitToDisplay does that.
RegionSizeControls::RegionSizeControls(Ui_MainWindow& ui, QWidget* panel)
    : QObject(panel)
    , m_ui(ui)
{
    initCustomMenu(panel);
    initAroundMouseMenu(panel);
    setFullChecked(true);
    showLock(RecordParameter::instance()->iskeepRatio());
}

QSize RegionSizeControls::displaySize() const
{
    return DeviceManager::instance()->getSelectedDisplayRect().size();
}

// Both fields are blocked before either is written. Otherwise the first write could report a pair
// made of the new width and the old height.
void RegionSizeControls::setSizeInputs(const QSize& size)
{
    const QSignalBlocker blockWidth(m_ui.editWidth);
    const QSignalBlocker blockHeight(m_ui.editHeight);
    m_ui.editWidth->setCustomValue(size.width());
    m_ui.editHeight->setCustomValue(size.height());
}

void RegionSizeControls::setFullChecked(bool full)
{
    m_ui.btnFull->setChecked(full);
    m_ui.btnCustom->setChecked(!full);
}

// Two buttons stand for one switch: the one that shows the current state is visible, the other
// hidden.
void RegionSizeControls::showLock(bool locked)
{
    m_ui.btnLockOff->setVisible(!locked);
    m_ui.btnLockOn->setVisible(locked);
}

void RegionSizeControls::fitToDisplay()
{
    const QSize display = displaySize();
    m_ui.editWidth->setCustomRange(RegionRules::kMinimumEdge, display.width());
    m_ui.editHeight->setCustomRange(RegionRules::kMinimumEdge, display.height());
    showCustomSizeMenu();
}

void RegionSizeControls::initCustomMenu(QWidget* panel)
{
    auto* menu = new CustomMenu(panel);
    menu->addActions({ m_ui.action1920x1080_1080p, m_ui.action1280x720_720p, m_ui.action854x480_480p });
    menu->addSeparator();
    menu->addActions({ m_ui.action1024x768, m_ui.action640x480 });
    menu->addSeparator();
    menu->addAction(m_ui.actionsleect);
    m_ui.btnCustom->setMenu(menu);
    connect(menu, &QMenu::triggered, this, &RegionSizeControls::onCustomMenu);
}

void RegionSizeControls::showCustomMenu()
{
    // The mark is cleared before the menu opens, and onCustomMenu sets it once a row is chosen, so
    // merely opening the menu does not count as choosing a custom size.
    m_ui.btnCustom->setChecked(false);
    m_ui.btnCustom->showMenu();
}

void RegionSizeControls::showCustomSizeMenu()
{
    const QSize display = displaySize();
    Log(kTag, 1, "MAXX:%d, MAXY:%d", display.width(), display.height());
    const QPair<QAction*, QSize> sizes[] = {
        { m_ui.action5120x2880, { 5120, 2880 } },
        { m_ui.action4096x2304, { 4096, 2304 } },
        { m_ui.action1920x1080_1080p, { 1920, 1080 } },
        { m_ui.action1280x720_720p, { 1280, 720 } },
        { m_ui.action854x480_480p, { 854, 480 } },
        { m_ui.action1024x768, { 1024, 768 } },
        { m_ui.action640x480, { 640, 480 } },
    };
    // Both edges must fit, and an equal edge counts as fitting. A 1366x768 display shows 1280x720,
    // 854x480, 1024x768 and 640x480, but hides 1920x1080.
    for (const auto& size : sizes)
        size.first->setVisible(display.width() >= size.second.width() && display.height() >= size.second.height());
}

void RegionSizeControls::onCustomMenu(QAction* action)
{
    setFullChecked(false);
    // This row carries no size: the user draws the region instead. The old box is hidden before
    // the selection starts.
    if (action == m_ui.actionsleect) {
        ScreenRegion::instance()->hideRegionBox();
        ScreenRegion::instance()->startSelect();
        return;
    }
    // The icon text has to be exactly two whole numbers joined by one "x". A suffix, as in
    // "1920x1080 (1080p)", would make the second number fail to parse, and the handler would
    // return with the region unchanged.
    const QStringList edges = action->iconText().split(QLatin1Char('x'));
    if (edges.size() != 2)
        return;
    bool widthOk = false;
    bool heightOk = false;
    const int width = edges.at(0).toInt(&widthOk);
    const int height = edges.at(1).toInt(&heightOk);
    if (!widthOk || !heightOk)
        return;
    // In the Retina half-size mode the region is made twice as large on each edge, so choosing
    // 640x480 asks for 1280x960.
    const int factor = RecordParameter::instance()->isRetinaAndHalfSizeMode() ? 2 : 1;
    const QRect region = setCustomRegionBox(width * factor, height * factor, true);
    ScreenRegion::instance()->showRegionBox(region);
}

void RegionSizeControls::onSetFullRegionBox()
{
    setFullChecked(true);
    const QSize display = displaySize();
    setSizeInputs(display);
    // The origin is 0,0 whichever display is in use, because displaySize gives only a size and no
    // position.
    const QRect region(QPoint(0, 0), display);
    RecordParameter::instance()->setVideoRect(region);
    ScreenRegion::instance()->showRegionBox(region);
    Log(kTag, 1, "onSetFullRegionBox");
}

void RegionSizeControls::onSizeChange(bool widthLeads)
{
    // The returned rectangle is shown rather than the typed numbers, since the ratio lock may have
    // changed one edge.
    const QRect region = setCustomRegionBox(m_ui.editWidth->value(), m_ui.editHeight->value(), false, widthLeads);
    ScreenRegion::instance()->showRegionBox(region);
    setFullChecked(false);
}

// Stores a region of the given size and returns it for the caller to show; the box itself is not
// touched here. With centre the region goes to the middle of the display, otherwise fixVideoRect
// places it starting from the stored region.
QRect RegionSizeControls::setCustomRegionBox(int width, int height, bool centre, bool widthLeads)
{
    RecordParameter* parameters = RecordParameter::instance();
    const QRect stored = parameters->getVideoRect();
    // An unchanged size ends here, before the lock and the placing. With 640x480 already stored,
    // choosing 640x480 again keeps the region where it is, even when centre is set.
    if (stored.size() == QSize(width, height))
        return stored;
    QSize size(width, height);
    if (parameters->iskeepRatio())
        size = RegionRules::lockedSize(size, parameters->getRatio(), widthLeads, displaySize());
    // Written after the lock is applied, so the fields show the corrected size and not the
    // requested one.
    setSizeInputs(size);
    const QRect region = centre ? RegionRules::centredInDisplay(displaySize(), size)
                                : parameters->fixVideoRect(size.width(), size.height(), stored);
    parameters->setVideoRect(region);
    Log(kTag, 1, "setCustomRegionBox");
    return region;
}

void RegionSizeControls::onBtnLockClicked()
{
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setKeepRatio(!parameters->iskeepRatio());
    showLock(parameters->iskeepRatio());
    // The box is made again so that it takes up the lock; the frame is not touched by it here,
    // so it stays where the user put it.
    ScreenRegion::instance()->hideRegionBox();
    ScreenRegion::instance()->showRegionBox();
}

void RegionSizeControls::initAroundMouseMenu(QWidget* panel)
{
    m_aroundMouseMenu = new CustomMenu(panel);
    m_followMouseAction = m_aroundMouseMenu->addAction(QString());
    m_aroundMouseMenu->addSeparator();
    m_aroundMouseSubMenu = new CustomMenu(m_aroundMouseMenu);
    m_aroundMouseMenu->addMenu(m_aroundMouseSubMenu);
    m_currentAreaAction = m_aroundMouseSubMenu->addAction(QString());
    for (const AroundMouseSize& row : kAroundMouseSizes) {
        if (*row.text == '\0')
            m_aroundMouseSubMenu->addSeparator();
        else
            m_aroundMouseSubMenu->addAction(QString::fromLatin1(row.text))->setData(row.size);
    }
    // The fixed actions were created with empty texts and get them here, before the menu can be
    // opened.
    retranslateAroundMouseMenu();
    m_ui.btnAroundMouse->setMenu(m_aroundMouseMenu);
    // The texts are made again on each click because the "Current area" row quotes the stored
    // region, which may have changed since the last time.
    connect(m_ui.btnAroundMouse, &QToolButton::clicked, this, [this] {
        retranslateAroundMouseMenu();
        m_ui.btnAroundMouse->showMenu();
    });
    connect(m_aroundMouseSubMenu, &QMenu::triggered, this, &RegionSizeControls::onAroundMouseRecord);
    connect(m_aroundMouseMenu, &QMenu::triggered, this, &RegionSizeControls::onSpecialMenu);
}

void RegionSizeControls::retranslateAroundMouseMenu()
{
    const QRect region = RecordParameter::instance()->getVideoRect();
    m_followMouseAction->setText(tr("Follow the mouse"));
    m_aroundMouseSubMenu->setTitle(tr("Around mouse"));
    m_currentAreaAction->setText(tr("Current area (%1x%2)").arg(region.width()).arg(region.height()));
}

void RegionSizeControls::onSpecialMenu(QAction* action)
{
    // A QMenu also emits triggered for actions in its submenus, so the around-mouse sizes arrive
    // here too. Without this check, choosing one of them would also turn on following the mouse.
    if (action != m_followMouseAction)
        return;
    // The option is set before the signal, so a directly connected receiver that starts the
    // recording already finds it.
    RecordParameter::instance()->setFollowMouse(true);
    emit recordRequested();
}

void RegionSizeControls::onAroundMouseRecord(QAction* action)
{
    QSize size;
    if (action == m_currentAreaAction) {
        size = RecordParameter::instance()->getVideoRect().size();
        // Either edge alone can refuse the area: 64x500 is turned down without a message, 65x65 is
        // accepted.
        if (size.width() < kCurrentAreaMinimum || size.height() < kCurrentAreaMinimum)
            return;
    } else {
        size = action->data().toSize();
        // An action without a size as its data gives an invalid QSize, which counts as empty and
        // starts nothing.
        if (size.isEmpty())
            return;
    }
    RecordParameter::instance()->setAroundMouse(true);
    RecordParameter::instance()->setAroundMouseSize(size);
    emit recordRequested();
}

void RegionSizeControls::takeSelectedRegion(const QRect& rect)
{
    // The fields and the recording take the region as the box draws it.
    const QRect region = ScreenRegion::boxRegion(rect);
    setSizeInputs(region.size());
    RecordParameter::instance()->setVideoRect(region);
    Log(kTag, 1, "onEndSelectRegion");
    ScreenRegion::instance()->showRegionBox(region);
    // Saved last, because the value comes from the region box, which must have taken the new
    // region first.
    Settings::set(SettingsKeys::kVideoRect, ScreenRegion::instance()->resultRegion());
}

void RegionSizeControls::onDisplayChange()
{
    QComboBox* list = m_ui.cmbDisplay;
    const int remembered = list->currentIndex();
    const int count = DeviceManager::instance()->getDisplayCount();
    // Clearing and refilling the list moves its current index. Unblocked, those moves could be
    // taken for the user choosing another display.
    const QSignalBlocker block(list);
    list->clear();
    for (int number = 1; number <= count; ++number)
        list->addItem(QStringLiteral("Display %1").arg(number));
    // The view does not own its delegate. Without the delete, each refresh would leave one more
    // painter behind as a child of the list.
    delete m_displayDelegate;
    m_displayDelegate = new RyComboboxViewItemDelegate(list);
    m_displayDelegate->setTextLeftMargin(kDisplayRowTextMargin);
    // m_displayDelegate already points to the new painter, so a receiver can fetch it through
    // displayDelegate.
    emit displayDelegateChanged();
    list->setItemDelegate(m_displayDelegate);
    if (remembered < count) {
        // The first fill selects the display in use, so the list never stands without a row.
        const int display = RecordParameter::instance()->getUseDisplayIndex();
        list->setCurrentIndex(remembered >= 0 ? remembered : qBound(0, display, count - 1));
    } else {
        // The remembered row is gone: with the third display chosen (index 2) and two left, 2 < 2
        // fails. The list's signals are still blocked, so the first display is applied by a direct
        // call.
        onDisplayIndexChange(0);
    }
}

void RegionSizeControls::onDisplayIndexChange(int index)
{
    // A combo box reports -1 when it has no current row, as after a clear.
    if (index == -1)
        return;
    // The display number is read from the row's text, so the "Display %1" format in
    // onDisplayChange must keep the number as its second word. "Display 2" gives 2, which is index
    // 1 for the device manager.
    const int number = m_ui.cmbDisplay->itemText(index).section(QLatin1Char(' '), 1, 1).toInt();
    DeviceManager* devices = DeviceManager::instance();
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setUseDisplayName(devices->getDisplayName(number - 1));
    devices->setUseDisplay(number - 1);
    // Read after setUseDisplay, so that the region is fitted to the new display and not the one
    // being left.
    const QSize display = displaySize();
    Log(kTag, 1, "MAXX:%d,MAXY:%d", display.width(), display.height());

    bool fits = false;
    const QRect region = RegionRules::regionForDisplay(parameters->getVideoRect(), display, &fits);
    setFullChecked(!fits);
    {
        // The ranges go in before the values, so the new region is not held to the previous
        // display's limits. The blockers also cover any value change that a new range causes.
        const QSignalBlocker blockWidth(m_ui.editWidth);
        const QSignalBlocker blockHeight(m_ui.editHeight);
        m_ui.editWidth->setCustomRange(RegionRules::kMinimumEdge, display.width());
        m_ui.editHeight->setCustomRange(RegionRules::kMinimumEdge, display.height());
        m_ui.editWidth->setCustomValue(region.width());
        m_ui.editHeight->setCustomValue(region.height());
    }
    parameters->setVideoRect(region);
    Log(kTag, 1, "onDisplayIndexChange");
    // Emitted once the region is stored, so receivers can read the fitted one.
    emit displayApplied();
}
