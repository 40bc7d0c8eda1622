/*
 * Drives the watermark drop-down and the management list as live widgets, with simulated mouse and
 * key input, and checks rows, marks, sizes, names and emitted signals. Both lists are filled from
 * the record list of the WaterMarkDataManage singleton, so a test sets the library first, then
 * loads the widget, then clicks. A row's data is its library index, with -1 for "No Watermark"; it
 * is not the row's position. The helpers reach into rows by the object names of their child
 * widgets, so renaming such a child breaks them. Popup and window are rebuilt around each test
 * run, and the shared library is emptied beforehand.
 */
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "watermark/WMCustomListWidget.h"
#include "watermark/WaterMarkDataManage.h"
#include "watermark/WhaterMarkMenuDlg.h"
#include "watermark/WhaterMarkMenuListItem.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {
// Has to stay wider than a row's name label in both the normal and the bold font, or the elided
// cases of longNamesAreElided fail.
const QString kLongName = QStringLiteral("A watermark whose name is far too long for any row of the list");

// Translates from a table in memory, so the language test needs no translation file. A key is the
// context, a slash and the source text.
class GermanTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QHash<QString, QString> texts = {
            { "WhaterMarkMenuDlg/Manage", "Verwalten" },
            { "WMCustomListWidget/No Watermark", "Kein Wasserzeichen" },
        };
        // A text outside the table gives a null string, which Qt takes as "not translated", so the
        // source text is shown.
        return texts.value(QString("%1/%2").arg(context, source));
    }
    // No file is loaded, so the base class would report itself empty, and installTranslator would
    // then send no LanguageChange event.
    bool isEmpty() const override { return false; }
};

// Fills the library: one record per name, "T:" before a name makes it a text watermark.
void setLibrary(const QStringList& names)
{
    // A reference to the singleton's own list: the widgets see the new records, and the previous
    // ones are dropped.
    QList<WaterMarkData>& library = WaterMarkDataManage::instance()->m_lstWaterMarkData;
    library.clear();
    for (const QString& name : names) {
        WaterMarkData record;
        record.m_bPic = !name.startsWith("T:");
        // "T:Caption" becomes a text record named "Caption"; "Logo" stays whole and becomes a
        // picture record.
        record.m_strWaterMarkName = record.m_bPic ? name : name.mid(2);
        library.append(record);
    }
}

// Takes a position in the list, not a library index. The callers use the result unchecked, so i
// has to be an existing row that carries a row widget.
WhaterMarkMenuListItem* rowAt(const WMCustomListWidget* list, int i)
{
    return qobject_cast<WhaterMarkMenuListItem*>(list->itemWidget(list->item(i)));
}

// Looks a row up by library index, which differs from its position once a list shows one kind:
// with pictures 0, 2 and 4, data 4 sits at position 2. Gives null when no row matches.
WhaterMarkMenuListItem* rowWithData(const WMCustomListWidget* list, int data)
{
    for (int i = 0; i < list->count(); ++i) {
        if (rowAt(list, i)->cusData().toInt() == data)
            return rowAt(list, i);
    }
    return nullptr;
}

// Finds a child by object name and class together; a T that the child does not derive from gives
// null just as a wrong name does.
template <class T> T* part(const QWidget* row, const char* name)
{
    return row->findChild<T*>(QLatin1String(name));
}

// Library indexes in display order, so comparing the result checks content and order at once.
QList<int> rowData(const WMCustomListWidget* list)
{
    QList<int> data;
    for (int i = 0; i < list->count(); ++i)
        data << rowAt(list, i)->cusData().toInt();
    return data;
}

// The rows whose mark is set. The name's look must agree with the mark: a row where it does not
// comes out as -100 less its position.
QList<int> markedData(const WMCustomListWidget* list)
{
    QList<int> data;
    for (int i = 0; i < list->count(); ++i) {
        const WhaterMarkMenuListItem* row = rowAt(list, i);
        // The mark shows in two places, the button's checked state and the label's IsChecked
        // property, and both have to change together.
        const bool marked = part<QPushButton>(row, "btnArrow")->isChecked();
        // Real data starts at -1, so a value such as -102 for position 2 cannot match an expected
        // list, and the failure output points to the row.
        if (marked != part<QLabel>(row, "labWMName")->property("IsChecked").toBool())
            return { -100 - i };
        if (marked)
            data << row->cusData().toInt();
    }
    return data;
}

// Asks isHidden() rather than isVisible(), because isVisible() is false for children of a window
// not yet shown, whatever the row itself decided.
QList<int> renamableData(const WMCustomListWidget* list)
{
    QList<int> data;
    for (int i = 0; i < list->count(); ++i) {
        if (!part<QPushButton>(rowAt(list, i), "btnEdit")->isHidden())
            data << rowAt(list, i)->cusData().toInt();
    }
    return data;
}

// Sends press and release to the centre of the name area, the gesture that chooses a row.
void clickName(WhaterMarkMenuListItem* row)
{
    QTest::mouseClick(part<QFrame>(row, "frmBtn"), Qt::LeftButton);
}

// The four records behind the drop-down's rows 1 to 4.
const QStringList kDropDownLibrary = { "Logo", "T:Caption", "Badge", kLongName };
// The management dialog's library: the two defaults first.
const QStringList kEditLibrary = { "Default Picture", "T:Default Text", "Logo", "T:Caption", "Badge" };
} // namespace

// Qt Test runs the private slots in order: initTestCase once, then init and cleanup around each
// run. A slot ending in _data supplies the rows for its namesake, which runs once per row.
class TstWatermarkMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropDownRows_data();
    void dropDownRows();
    void reloadForgetsTheOldMark();
    void clickChoosesTheRow_data();
    void clickChoosesTheRow();
    void onlyTheNameAreaChooses_data();
    void onlyTheNameAreaChooses();
    void manageIsForwarded();
    void deactivationHides();
    void popupFitsItsRows_data();
    void popupFitsItsRows();
    void longNamesAreElided_data();
    void longNamesAreElided();
    void rowSizeFollowsTheSkin();
    void editRows_data();
    void editRows();
    void renameButtonFollowsTheMark();
    void renameInPlace_data();
    void renameInPlace();
    void removeItem_data();
    void removeItem();
    void languageChangeRetranslates();

private:
    // The list belongs to the popup, so the pointer is valid until cleanup destroys m_popup.
    WMCustomListWidget* dropDownList() const { return m_popup->findChild<WMCustomListWidget*>("listWidget"); }
    // A management list of kEditLibrary's pictures or texts, shown in a window of its own.
    WMCustomListWidget* showEditList(bool pictures, int current);

    // Holds the settings file and deletes itself with the test object.
    QTemporaryDir m_work;
    // Built without a parent, so this pointer is the owner.
    std::unique_ptr<WhaterMarkMenuDlg> m_popup;
    // Parent and owner of the list from showEditList; stays null in tests that need no management
    // list.
    std::unique_ptr<QWidget> m_window;
};

void TstWatermarkMenu::initTestCase()
{
    // Registers the resources explicitly, since a linker may drop their automatic registration
    // when they come from a static library.
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    // Keeps settings written by the tests inside the temporary directory.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    // The sizes expected later, such as rows of 230 by 30 and the height limit of 220, belong to
    // this skin.
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstWatermarkMenu::init()
{
    // The singleton outlives each test, so records and index left by the previous run have to be
    // reset here.
    WaterMarkDataManage::instance()->m_lstWaterMarkData.clear();
    WaterMarkDataManage::instance()->m_nCurIndex = -1;
    m_popup = std::make_unique<WhaterMarkMenuDlg>(nullptr);
}

void TstWatermarkMenu::cleanup()
{
    // Qt Test calls cleanup after a failed test too, so no widget carries over into the next run.
    m_popup.reset();
    m_window.reset();
}

// Fills the library, sets the chosen index, loads the list and waits until its window is active.
// The caller has to check for null, which means that the window did not become active in time.
WMCustomListWidget* TstWatermarkMenu::showEditList(bool pictures, int current)
{
    setLibrary(kEditLibrary);
    // Has to precede the loading: onEditUILoadData is told only the kind, so the chosen index
    // reaches it through the singleton.
    WaterMarkDataManage::instance()->m_nCurIndex = current;
    m_window = std::make_unique<QWidget>();
    auto* list = new WMCustomListWidget(m_window.get());
    list->resize(240, 200);
    list->onEditUILoadData(pictures);
    m_window->show();
    m_window->activateWindow();
    // An inactive window gives its children no keyboard focus, and the rename test types into an
    // editor.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return nullptr;
    return list;
}

void TstWatermarkMenu::dropDownRows_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("marked");
    QTest::newRow("no watermark") << 4 << -1 << QList<int> { -1 };
    QTest::newRow("first watermark") << 4 << 0 << QList<int> { 0 };
    QTest::newRow("last watermark") << 4 << 3 << QList<int> { 3 };
    // Four records have indexes 0 to 3, so 4 is the first index without a row.
    QTest::newRow("index past the library") << 4 << 4 << QList<int> {};
    // Only -1 stands for "No Watermark"; -2 marks nothing.
    QTest::newRow("negative index") << 4 << -2 << QList<int> {};
    QTest::newRow("empty library") << 0 << -1 << QList<int> { -1 };
    QTest::newRow("empty library, stale index") << 0 << 0 << QList<int> {};
}

// "No Watermark" first, then the library in order, each row with its kind; at most the row of index marked.
void TstWatermarkMenu::dropDownRows()
{
    QFETCH(int, records);
    QFETCH(int, index);
    QFETCH(QList<int>, marked);
    // With records at 0, mid() gives an empty list, which makes the empty library.
    setLibrary(kDropDownLibrary.mid(0, records));

    m_popup->onLoadData(index);

    const WMCustomListWidget* list = dropDownList();
    QCOMPARE(list->count(), records + 1);
    // The expected lists start with the "No Watermark" row, so record i is expected at position i
    // + 1.
    QList<int> data { -1 };
    QStringList names { "No Watermark" };
    QList<int> types { WhaterMarkMenuListItem::NoWatermarkRow };
    for (int i = 0; i < records; ++i) {
        const WaterMarkData& record = WaterMarkDataManage::instance()->m_lstWaterMarkData.at(i);
        data << i;
        names << record.m_strWaterMarkName;
        types << (record.m_bPic ? WhaterMarkMenuListItem::PictureRow : WhaterMarkMenuListItem::TextRow);
    }
    QCOMPARE(rowData(list), data);
    for (int i = 0; i < list->count(); ++i) {
        QCOMPARE(rowAt(list, i)->text(), names.at(i));
        QCOMPARE(part<QPushButton>(rowAt(list, i), "btnArrow")->property("btnType").toInt(), types.at(i));
    }
    QCOMPARE(markedData(list), marked);
    // getCurDataIndex gives -1 both for a marked "No Watermark" row and for no mark at all; the
    // markedData comparison above tells the two apart.
    QCOMPARE(list->getCurDataIndex(), marked.value(0, -1));
}

// Rows of a previous filling are gone, so a choice after a refill without a mark reports none as old.
void TstWatermarkMenu::reloadForgetsTheOldMark()
{
    setLibrary(kDropDownLibrary);
    m_popup->onLoadData(1);
    // The first filling marks "Caption"; index 9 lies past the four records, so this one marks no
    // row.
    m_popup->onLoadData(9);
    QCOMPARE(dropDownList()->getCurDataIndex(), -1);
    QSignalSpy chosen(m_popup.get(), &WhaterMarkMenuDlg::sigPopViewListItemClicked);

    // Position 3 is library index 2, "Badge", because "No Watermark" takes position 0.
    clickName(rowAt(dropDownList(), 3));

    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().at(2).toInt(), -1);
    QCOMPARE(markedData(dropDownList()), QList<int> { 2 });
}

// index is marked by the loading, row is the position clicked, chosen is the data expected from
// it. In this list chosen is row - 1: a click on row 2 reports 1, "Caption".
void TstWatermarkMenu::clickChoosesTheRow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("before");
    QTest::newRow("from none to a picture") << -1 << 1 << 0 << "Logo" << -1;
    QTest::newRow("from a picture to none") << 0 << 0 << -1 << "No Watermark" << 0;
    QTest::newRow("between watermarks") << 2 << 2 << 1 << "Caption" << 2;
    // Clicking the marked row still reports a choice, with the same index as new and old.
    QTest::newRow("the marked row again") << 1 << 2 << 1 << "Caption" << 1;
    // Index 7 matches no row, so the old index is -1, the same value as for "No Watermark".
    QTest::newRow("nothing marked before") << 7 << 3 << 2 << "Badge" << -1;
}

// The popup reports the row's library index, its whole name and the index marked before.
void TstWatermarkMenu::clickChoosesTheRow()
{
    QFETCH(int, index);
    QFETCH(int, row);
    QFETCH(int, chosen);
    QFETCH(QString, name);
    QFETCH(int, before);
    setLibrary(kDropDownLibrary);
    m_popup->onLoadData(index);
    // Attached after the loading, so that only the click is counted.
    QSignalSpy spy(m_popup.get(), &WhaterMarkMenuDlg::sigPopViewListItemClicked);

    clickName(rowAt(dropDownList(), row));

    QCOMPARE(spy.count(), 1);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(spy.first(), (QList<QVariant> { chosen, name, before }));
    QCOMPARE(markedData(dropDownList()), QList<int> { chosen });
    QCOMPARE(dropDownList()->getCurDataIndex(), chosen);
    QCOMPARE(dropDownList()->currentItem(), dropDownList()->item(row));
}

void TstWatermarkMenu::onlyTheNameAreaChooses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("chooses");
    QTest::newRow("click on the mark") << "btnArrow"
                                       << "click" << false;
    QTest::newRow("double click on the mark") << "btnArrow"
                                              << "double click" << false;
    QTest::newRow("press only on the name") << "frmBtn"
                                            << "press" << false;
    QTest::newRow("click on the name area") << "frmBtn"
                                            << "click" << true;
    QTest::newRow("click on the name text") << "labWMName"
                                            << "click" << true;
    QTest::newRow("press on the name, release outside") << "frmBtn"
                                                        << "drag off" << false;
    QTest::newRow("right click on the name") << "frmBtn"
                                             << "right click" << false;
}

void TstWatermarkMenu::onlyTheNameAreaChooses()
{
    QFETCH(QString, target);
    QFETCH(QString, gesture);
    QFETCH(bool, chooses);
    setLibrary(kDropDownLibrary);
    m_popup->onLoadData(-1);
    WhaterMarkMenuListItem* row = rowAt(dropDownList(), 1);
    // Looked up as a plain QWidget because the targets are of different classes: button, frame and
    // label.
    auto* widget = part<QWidget>(row, qPrintable(target));
    QSignalSpy spy(m_popup.get(), &WhaterMarkMenuDlg::sigPopViewListItemClicked);

    const QPoint inside = widget->rect().center();
    if (gesture == "click")
        QTest::mouseClick(widget, Qt::LeftButton, {}, inside);
    else if (gesture == "double click")
        QTest::mouseDClick(widget, Qt::LeftButton, {}, inside);
    else if (gesture == "press")
        QTest::mousePress(widget, Qt::LeftButton, {}, inside);
    else if (gesture == "right click")
        QTest::mouseClick(widget, Qt::RightButton, {}, inside);
    else {
        QTest::mousePress(widget, Qt::LeftButton, {}, inside);
        // The release goes to the widget that was pressed, as Qt delivers it during a drag, but at
        // a point left of and below it.
        QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(-4, widget->height() + 4));
    }

    QCOMPARE(spy.count(), chooses ? 1 : 0);
    // Row 1 is library index 0; without a choice the mark stays on -1. This also catches a mark
    // button that toggles itself when clicked.
    QCOMPARE(markedData(dropDownList()), QList<int> { chooses ? 0 : -1 });
}

void TstWatermarkMenu::manageIsForwarded()
{
    QSignalSpy manage(m_popup.get(), &WhaterMarkMenuDlg::sigBtnAMWaterMarkClicked);
    // No library is loaded here: the button has to work without any record.
    QTest::mouseClick(m_popup->findChild<QToolButton*>("btnAMWaterMark"), Qt::LeftButton);
    QCOMPARE(manage.count(), 1);
}

// Whatever else becomes active, the drop-down goes away (under a window manager Qt may close the
// popup first: tst_watermarkmenu_x11).
void TstWatermarkMenu::deactivationHides()
{
    m_popup->onLoadData(-1);
    m_popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_popup.get()));
    // Sent directly, so the popup handles it before the check and the result does not depend on
    // how a window manager moves activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(m_popup.get(), &deactivate);
    QVERIFY(m_popup->isHidden());
}

// With rows 30 high, one record makes 2 rows or 60, below the limit of 220, while 12 records make
// 13 rows or 390, above it.
void TstWatermarkMenu::popupFitsItsRows_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("capped");
    QTest::newRow("few rows") << 1 << false;
    QTest::newRow("more than the skin's height") << 12 << true;
}

// The list is as tall as its rows up to the skin's limit, refilled after a larger filling too.
void TstWatermarkMenu::popupFitsItsRows()
{
    QFETCH(int, records);
    QFETCH(bool, capped);
    // Twenty records come first, so a height kept from this filling would show up in the "few
    // rows" case.
    setLibrary(QVector<QString>(20, "Logo").toList());
    m_popup->onLoadData(-1);
    setLibrary(QVector<QString>(records, "Logo").toList());

    m_popup->onLoadData(-1);
    m_popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_popup.get()));

    const WMCustomListWidget* list = dropDownList();
    const int rows = (records + 1) * list->item(0)->sizeHint().height();
    QCOMPARE(list->height(), capped ? 220 : rows);
    // Guards the data itself: each case has to lie on the side of the limit that it claims.
    QVERIFY(capped == (rows > 220));
    // The width includes room for the scroll bar even when the rows fit without one.
    QCOMPARE(list->width(), list->item(0)->sizeHint().width() + list->verticalScrollBar()->sizeHint().width());
}

// The first name comes from the library; a second one is set later on the row already shown. The
// last name decides what is expected.
void TstWatermarkMenu::longNamesAreElided_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << QStringList { "Logo" } << false << false;
    QTest::newRow("long") << QStringList { kLongName } << false << true;
    QTest::newRow("long, marked in bold") << QStringList { kLongName } << true << true;
    QTest::newRow("long renamed to short") << QStringList { kLongName, "Logo" } << false << false;
    QTest::newRow("short renamed to long") << QStringList { "Logo", kLongName } << true << true;
}

// A name wider than its label ends in an ellipsis, measured in the label's own (marked: bold) font
// at the label's width once laid out, and the whole name becomes the tool tip; a name that fits
// has none.
void TstWatermarkMenu::longNamesAreElided()
{
    QFETCH(QStringList, names);
    QFETCH(bool, marked);
    QFETCH(bool, elided);
    setLibrary({ names.first() });
    m_popup->onLoadData(marked ? 0 : -1);
    // Shown before measuring, because the label gets its final width from the layout.
    m_popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_popup.get()));
    WhaterMarkMenuListItem* row = rowAt(dropDownList(), 1);
    for (const QString& name : names.mid(1))
        row->onSetText(name);

    const QLabel* label = part<QLabel>(row, "labWMName");
    QCOMPARE(label->font().bold(), marked);
    const QString name = names.last();
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    // Rules out a label that was squeezed or never laid out, against which the elision checks
    // would prove little.
    QVERIFY(room > 150);
    // The row keeps the whole name even while its label shows a shortened one.
    QCOMPARE(row->text(), name);
    QCOMPARE(label->text(), elided ? metrics.elidedText(name, Qt::ElideRight, room) : name);
    QCOMPARE(label->text().endsWith(QChar(0x2026)), elided);
    QCOMPARE(label->toolTip(), elided ? name : QString());
}

// The skin sets a row's size; it grows with the screen's zoom.
void TstWatermarkMenu::rowSizeFollowsTheSkin()
{
    WMCustomListWidget list;
    QCOMPARE(list.property("listViewItemSize").toSize(), QSize(230, 30));
    QCOMPARE(list.property("listViewSize").toSize(), QSize(230, 220));
    // Qt's qproperty- syntax writes the widget property from the style sheet, so this replaces the
    // skin's 230 by 30 for this list. It has to be set before the row is added.
    list.setStyleSheet("WMCustomListWidget { qproperty-listViewItemSize: 200px 40px; }");

    list.addCheckBoxItem(5, "Logo", false, WhaterMarkMenuListItem::PictureRow);

    const double zoom = RyResourceMgr::getZoomDPI();
    // The cast cuts off fractions: at a zoom of 1.33 the height 40 becomes 53.2 and then 53.
    const QSize expected(static_cast<int>(200 * zoom), static_cast<int>(40 * zoom));
    QCOMPARE(rowAt(&list, 0)->size(), expected);
    QCOMPARE(list.item(0)->sizeHint(), expected);
}

// In kEditLibrary the pictures are at 0, 2 and 4 and the texts at 1 and 3. With index 3 chosen,
// the picture list falls back to row 0, a default, so no row offers renaming.
void TstWatermarkMenu::editRows_data()
{
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("marked");
    QTest::addColumn<QList<int>>("renamable");
    const QList<int> pictureRows { 0, 2, 4 };
    const QList<int> textRows { 1, 3 };
    QTest::newRow("chosen picture") << true << 2 << pictureRows << 2 << QList<int> { 2 };
    QTest::newRow("chosen default picture") << true << 0 << pictureRows << 0 << QList<int> {};
    QTest::newRow("chosen is a text") << true << 3 << pictureRows << 0 << QList<int> {};
    QTest::newRow("none chosen") << true << -1 << pictureRows << 0 << QList<int> {};
    QTest::newRow("chosen outside the library") << true << 5 << pictureRows << 0 << QList<int> {};
    QTest::newRow("chosen text") << false << 3 << textRows << 3 << QList<int> { 3 };
    QTest::newRow("chosen default text") << false << 1 << textRows << 1 << QList<int> {};
    QTest::newRow("texts, chosen is a picture") << false << 4 << textRows << 1 << QList<int> {};
}

// The management dialog's rows: one kind of the library, each with its library index; the chosen
// watermark marked when it is of that kind, else the first row; the rename button only on the
// marked row and never on the two defaults.
void TstWatermarkMenu::editRows()
{
    QFETCH(bool, pictures);
    QFETCH(int, current);
    QFETCH(QList<int>, rows);
    QFETCH(int, marked);
    QFETCH(QList<int>, renamable);

    WMCustomListWidget* list = showEditList(pictures, current);
    QVERIFY(list);

    QCOMPARE(rowData(list), rows);
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(rowAt(list, i)->type(), int(WhaterMarkMenuListItem::EditableRow));
    QCOMPARE(markedData(list), QList<int> { marked });
    QCOMPARE(list->getCurDataIndex(), marked);
    QCOMPARE(renamableData(list), renamable);
    // Ties position to data: for the chosen text, index 3 is found at position 1, and both lookups
    // have to give the same row.
    QCOMPARE(rowAt(list, rows.indexOf(marked)), rowWithData(list, list->getCurDataIndex()));
}

// Marking another row moves the rename button. A rename left open when "New" marks a new row is
// dropped: the old name shows again and nothing is reported.
void TstWatermarkMenu::renameButtonFollowsTheMark()
{
    WMCustomListWidget* list = showEditList(true, 2);
    QVERIFY(list);
    QSignalSpy renamed(list, &WMCustomListWidget::sgWaterMarkNameChenged);
    WhaterMarkMenuListItem* logo = rowWithData(list, 2);
    // Opens the editor, which takes the place of the name label until the rename ends.
    QTest::mouseClick(part<QPushButton>(logo, "btnEdit"), Qt::LeftButton);
    QVERIFY(!part<QLineEdit>(logo, "NameEdit")->isHidden());
    QVERIFY(part<QLabel>(logo, "labWMName")->isHidden());

    // The library ends at index 4, so 5 is the next free one. The row is added as marked, which
    // has to take the mark from "Logo" and close its editor.
    list->addCheckBoxItem(5, "Picture Watermark 5", true, WhaterMarkMenuListItem::EditableRow);
    QCOMPARE(renamableData(list), QList<int> { 5 });
    QVERIFY(part<QLineEdit>(logo, "NameEdit")->isHidden());
    QVERIFY(!part<QLabel>(logo, "labWMName")->isHidden());
    QCOMPARE(part<QLabel>(logo, "labWMName")->text(), QString("Logo"));
    QCOMPARE(renamed.count(), 0);

    clickName(rowWithData(list, 4));
    QCOMPARE(renamableData(list), QList<int> { 4 });
    // Index 0 is a default picture: it takes the mark but offers no rename button.
    clickName(rowWithData(list, 0));
    QCOMPARE(renamableData(list), QList<int> {});
    QCOMPARE(markedData(list), QList<int> { 0 });
}

// The two ways into the same editor; what follows has to be identical for both.
void TstWatermarkMenu::renameInPlace_data()
{
    QTest::addColumn<bool>("throughTheList");
    QTest::newRow("pencil button") << false;
    QTest::newRow("list's rename") << true;
}

// The typed name is reported once (the editor reports again when it loses the focus on hiding),
// and shown in the row; the row keeps its library index.
void TstWatermarkMenu::renameInPlace()
{
    QFETCH(bool, throughTheList);
    WMCustomListWidget* list = showEditList(true, 2);
    QVERIFY(list);
    WhaterMarkMenuListItem* logo = rowWithData(list, 2);
    auto* editor = part<QLineEdit>(logo, "NameEdit");
    QSignalSpy renamed(list, &WMCustomListWidget::sgWaterMarkNameChenged);

    if (throughTheList)
        list->setCurItemNameEditing();
    else
        QTest::mouseClick(part<QPushButton>(logo, "btnEdit"), Qt::LeftButton);
    QVERIFY(!editor->isHidden());
    QCOMPARE(editor->text(), QString("Logo"));
    // Focus may arrive only after further events, so this polls instead of checking once.
    QTRY_VERIFY(editor->hasFocus());
    // Typing then replaces the old name; otherwise the result could be a mix of "Logo" and
    // "Brand".
    editor->selectAll();
    QTest::keyClicks(editor, "Brand");
    QTest::keyClick(editor, Qt::Key_Return);

    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.first().first().toString(), QString("Brand"));
    QVERIFY(editor->isHidden());
    QCOMPARE(part<QLabel>(logo, "labWMName")->text(), QString("Brand"));
    QCOMPARE(logo->text(), QString("Brand"));
    QCOMPARE(list->getCurDataIndex(), 2);

    // Reset gives the row its stored name back.
    list->setCurItemText("Logo");
    QCOMPARE(part<QLabel>(logo, "labWMName")->text(), QString("Logo"));
    // Setting the text from code is not reported as a rename, so the count stays at 1.
    QCOMPARE(renamed.count(), 1);
}

// A clicked value of -1 means no click. Of pictures 0, 2 and 4, removing 2 passes the mark on to
// 4; removing 4, the last, passes it back to 2. In the third case the click first moves the mark
// from 2 to 4, so 4 is removed.
void TstWatermarkMenu::removeItem_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<int>("next");
    QTest::newRow("middle row: the next one") << 2 << -1 << QList<int> { 0, 4 } << 4;
    QTest::newRow("last row: the one before") << 4 << -1 << QList<int> { 0, 2 } << 2;
    QTest::newRow("the row clicked last") << 2 << 4 << QList<int> { 0, 2 } << 2;
}

// The removed row is the marked one; the row that takes its place is reported with no old index,
// so nothing of the removed watermark is stored.
void TstWatermarkMenu::removeItem()
{
    QFETCH(int, current);
    QFETCH(int, clicked);
    QFETCH(QList<int>, left);
    QFETCH(int, next);
    WMCustomListWidget* list = showEditList(true, current);
    QVERIFY(list);
    if (clicked >= 0)
        clickName(rowWithData(list, clicked));
    // Created after the optional click, whose own signal would otherwise be counted.
    QSignalSpy chosen(list, &WMCustomListWidget::sigPopViewListItemClicked);

    // The argument does not select the row: 0 is passed each time, yet row 0 stays and the marked
    // row goes.
    list->onRemoveItem(0);

    QCOMPARE(rowData(list), left);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first(), (QList<QVariant> { next, rowWithData(list, next)->text(), -1 }));
    QCOMPARE(markedData(list), QList<int> { next });
    QCOMPARE(list->getCurDataIndex(), next);
}

void TstWatermarkMenu::languageChangeRetranslates()
{
    setLibrary(kDropDownLibrary);
    m_popup->onLoadData(0);
    // This replaces the library with kEditLibrary while the popup keeps the rows it was filled
    // with.
    WMCustomListWidget* editList = showEditList(true, 2);
    QVERIFY(editList);
    GermanTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Runs on an early return from a failed check too, and before the translator is destroyed,
    // because it is declared after it.
    const auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    // Installing a translator only posts the change to the top-level widgets; this delivers it
    // now, without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

    QCOMPARE(m_popup->findChild<QToolButton*>("btnAMWaterMark")->text(), QString("Verwalten"));
    QCOMPARE(rowAt(dropDownList(), 0)->text(), QString("Kein Wasserzeichen"));
    // Index 0 of the library is "Default Picture" by now, so "Logo" shows that retranslating
    // leaves the names of watermark rows alone.
    QCOMPARE(rowAt(dropDownList(), 1)->text(), QString("Logo"));
    QCOMPARE(markedData(dropDownList()), QList<int> { 0 });
    // A management list has no "No Watermark" row to rename.
    editList->retranslateItem();
    QCOMPARE(rowAt(editList, 0)->text(), QString("Default Picture"));
}

// Creates the application object that widgets need and runs the slots. The moc include below is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstWatermarkMenu)
#include "tst_watermarkmenu.moc"
