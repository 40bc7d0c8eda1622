#include "RyModalAnswerer.h"
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "support/FakeEngine.h"
#include "watermark/DlgWatermarkManage.h"
#include "watermark/WMCustomListWidget.h"
#include "watermark/WaterMarkDataManage.h"
#include "watermark/WatermarkEditorFrame.h"
#include "watermark/WhaterMarkMenuListItem.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFontInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kCenterText = QStringLiteral("Center Display (Click the 9-Panel Grid to preset the position)");

WhaterMarkMenuListItem* rowAt(const WMCustomListWidget* list, int i)
{
    return qobject_cast<WhaterMarkMenuListItem*>(list->itemWidget(list->item(i)));
}

QStringList rowNames(const WMCustomListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << rowAt(list, i)->text();
    return names;
}

void chooseRow(const WMCustomListWidget* list, int data)
{
    for (int i = 0; i < list->count(); ++i) {
        if (rowAt(list, i)->cusData().toInt() == data) {
            QTest::mouseClick(rowAt(list, i)->findChild<QFrame*>(QStringLiteral("frmBtn")), Qt::LeftButton);
            return;
        }
    }
    QFAIL("no such row");
}

WaterMarkData pictureRecord(const QString& name, const QString& path)
{
    WaterMarkData record;
    record.m_strWaterMarkName = name;
    record.m_strWaterMarkPath = path;
    return record;
}

WaterMarkData textRecord(const QString& name, const QString& text)
{
    WaterMarkData record;
    record.m_bPic = false;
    record.m_strWaterMarkName = name;
    record.m_strWatermarkText = text;
    return record;
}

// A preview frame's size for an item: 30 px more each way at 96 dpi.
QSize withBorder(QSize item)
{
    const double zoom = RyResourceMgr::getZoomDPI();
    return QSize(int(item.width() + 30 * zoom), int(item.height() + 30 * zoom));
}

// Counts the effect renders: each runs on a thread the manager makes as its child.
class RenderCounter : public QObject {
public:
    std::function<void()> onRender;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            ++count;
            if (onRender)
                onRender();
        }
        return false;
    }
};

} // namespace

class TstDlgWatermarkManage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newWatermarksAreNumbered();
    void deferredActionsExcludeEachOther();
    void importPicture_data();
    void importPicture();
    void importRefusals_data();
    void importRefusals();
    void deleteKeepsDefaultsAndLibraryFiles();
    void importedPictureGoesWhenNotSaved();
    void closing_data();
    void closing();
    void saveAfterAnEditAndAfterARowChange();
    void newTextKeepsItsTextAcrossRows();
    void loadingARecordIsNoEdit();
    void chosenWatermarkFollowsItsRecord();
    void emptyLibraryStoresNothing();
    void applyChoosesTheVisibleWatermark_data();
    void applyChoosesTheVisibleWatermark();
    void gridButtons_data();
    void gridButtons();
    void positionTexts_data();
    void positionTexts();
    void itemSizeSizesThePreview();
    void customPlacement();
    void smallRegionStaysUnderItsCapture();
    void placementEditorIsModal();
    void cancelledPickShowsTheDialogAgain();
    void rendersAreCoalesced();
    void fontStyleOfARecord_data();
    void fontStyleOfARecord();
    void textComesBackOnFocusLoss();

private:
    DlgWatermarkManage* open(const QList<WaterMarkData>& library, int chosen);
    template <class T> T* part(const char* name) const { return m_dialog->findChild<T*>(QLatin1String(name)); }
    WMCustomListWidget* list(bool pictures) const
    {
        return part<WMCustomListWidget>(pictures ? "listWidget" : "listWidget2");
    }
    QString picture(const QString& name, QSize size, QColor color = Qt::red);
    // The library record at position after "Save".
    WaterMarkData savedRecord(int position);
    QList<RyModalRequest> asked(RyModalRequest::Kind kind) const;
    int activeTimers() const;

    QTemporaryDir m_work;
    std::unique_ptr<DlgWatermarkManage> m_dialog;
    QList<RyModalRequest> m_asked;
    QString m_chosenFile;
    int m_boxAnswer = QDialogButtonBox::Cancel;
    std::function<void(QWidget*)> m_placement;
};

void TstDlgWatermarkManage::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstDlgWatermarkManage::init()
{
    FakeEngine::instance().reset();
    FakeEngine::instance().setResult(QStringLiteral("RequestPermissionScreenCapture"), 2);
    m_asked.clear();
    m_chosenFile.clear();
    m_boxAnswer = QDialogButtonBox::Cancel;
    m_placement = nullptr;
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.dialogClass == QLatin1String("ProgressDialog"))
            return std::nullopt; // the wait box runs for real
        m_asked << request;
        switch (request.kind) {
        case RyModalRequest::OpenFile:
            return RyModalAnswer { 1, m_chosenFile, {} };
        case RyModalRequest::MessageBox:
            return RyModalAnswer { m_boxAnswer, {}, {} };
        default:
            if (request.dialogClass == QLatin1String("DlgScreenEditWaterMark") && m_placement)
                m_placement(request.dialog);
            return RyModalAnswer { 1, {}, {} };
        }
    });
}

void TstDlgWatermarkManage::cleanup()
{
    m_dialog.reset();
    RyModalAnswerer::clearAnswerer();
    QFile::remove(WaterMarkDataManage::cachePicturePath());
}

DlgWatermarkManage* TstDlgWatermarkManage::open(const QList<WaterMarkData>& library, int chosen)
{
    WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    manager->m_lstWaterMarkData = library;
    manager->m_nCurIndex = chosen;
    m_dialog = std::make_unique<DlgWatermarkManage>(nullptr);
    m_dialog->onInitUI();
    m_dialog->show();
    QTest::qWait(20); // the first previews render
    return m_dialog.get();
}

QString TstDlgWatermarkManage::picture(const QString& name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = m_work.filePath(name);
    if (!image.save(path))
        return QString();
    return path;
}

WaterMarkData TstDlgWatermarkManage::savedRecord(int position)
{
    m_dialog->onBtnSaveClicked();
    return WaterMarkDataManage::instance()->m_lstWaterMarkData.value(position);
}

QList<RyModalRequest> TstDlgWatermarkManage::asked(RyModalRequest::Kind kind) const
{
    QList<RyModalRequest> requests;
    for (const RyModalRequest& request : m_asked) {
        if (request.kind == kind)
            requests << request;
    }
    return requests;
}

int TstDlgWatermarkManage::activeTimers() const
{
    int active = 0;
    for (const QTimer* timer : m_dialog->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        active += timer->isActive();
    return active;
}

void TstDlgWatermarkManage::newWatermarksAreNumbered()
{
    WaterMarkDataManage::instance()->m_lstWaterMarkData.clear();
    WaterMarkDataManage::instance()->onLoadDefultWaterMarkData();
    open(WaterMarkDataManage::instance()->m_lstWaterMarkData, 0);

    m_dialog->onBtnAddClicked();
    m_dialog->onTimerAdd();
    QCOMPARE(asked(RyModalRequest::OpenFile).size(), 1); // the chooser opens at once
    QCOMPARE(asked(RyModalRequest::OpenFile).first().filter, QStringLiteral("bmp*jpg*jpeg*png*tiff*svg"));
    m_dialog->onBtnAddClicked();
    m_dialog->onTimerAdd();
    QCOMPARE(rowNames(list(true)).mid(1), QStringList({ "Picture Watermark 2", "Picture Watermark 3" }));
    QCOMPARE(list(true)->getCurDataIndex(), 3);
    QVERIFY(part<QToolButton>("btnDelete")->isEnabled());

    QTest::mouseClick(part<QToolButton>("btnUseText"), Qt::LeftButton);
    m_dialog->onBtnAddClicked();
    m_dialog->onTimerAdd();
    QCOMPARE(rowNames(list(false)).last(), QStringLiteral("Text Watermark 4"));
    QCOMPARE(asked(RyModalRequest::OpenFile).size(), 2);
    auto* nameEditor = rowAt(list(false), list(false)->count() - 1)->findChild<QLineEdit*>(QStringLiteral("NameEdit"));
    QVERIFY(!nameEditor->isHidden());

    // The new watermarks enter the library with "Save".
    m_dialog->onBtnSaveClicked();
    QCOMPARE(WaterMarkDataManage::instance()->m_lstWaterMarkData.size(), 5);
    QCOMPARE(WaterMarkDataManage::instance()->m_lstWaterMarkData.at(4).m_strWaterMarkName,
        QStringLiteral("Text Watermark 4"));
}

void TstDlgWatermarkManage::deferredActionsExcludeEachOther()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    m_dialog->onBtnApplyClicked();
    m_dialog->onBtnAddClicked();
    m_dialog->onBtnPicBrowseClicked();
    m_dialog->onBtnPreviewClicked();
    QCOMPARE(activeTimers(), 1); // only "Apply" waits
    QVERIFY(m_dialog->close() == false); // closing waits too
    QVERIFY(m_dialog->isVisible());
    m_dialog->onTimerApply();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(list(true)->count(), 1);
}

void TstDlgWatermarkManage::importPicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("sameBytes");
    QTest::newRow("4K is halved") << QSize(3840, 2160) << "png" << QSize(1920, 1080) << false;
    QTest::newRow("wide fits the width") << QSize(4000, 1000) << "png" << QSize(1920, 480) << false;
    QTest::newRow("full HD is copied") << QSize(1920, 1080) << "png" << QSize(1920, 1080) << true;
    QTest::newRow("JPEG") << QSize(3840, 2160) << "jpg" << QSize(1920, 1080) << false;
    QTest::newRow("SVG") << QSize(200, 100) << "svg" << QSize(200, 100) << true;
    QTest::newRow("TIFF") << QSize(3000, 2000) << "tiff" << QSize(1620, 1080) << false;
}

void TstDlgWatermarkManage::importPicture()
{
    QFETCH(QSize, size);
    QFETCH(QString, suffix);
    QFETCH(QSize, stored);
    QFETCH(bool, sameBytes);
    const QString chosen = m_work.filePath("import." + suffix);
    if (suffix == "svg") {
        QFile svg(chosen);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write(QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"100%\" height=\"100%\" fill=\"#2060c0\"/></svg>")
                      .arg(size.width())
                      .arg(size.height())
                      .toUtf8());
    } else {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        QVERIFY(image.save(chosen));
    }
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    m_chosenFile = chosen;
    m_dialog->onBtnPicBrowseClicked();
    m_dialog->onTimerBrowse();
    QTest::qWait(20);

    QVERIFY(part<QToolButton>("btnSave")->isEnabled());
    const WaterMarkData record = savedRecord(0);
    QVERIFY(record.m_strWaterMarkPath != chosen);
    QVERIFY(
        record.m_strWaterMarkPath.startsWith(QFileInfo(WaterMarkDataManage::getWaterMarkDataSavePath(false)).path()));
    QCOMPARE(QImageReader(record.m_strWaterMarkPath).size(), stored);
    QFile original(chosen);
    QFile copy(record.m_strWaterMarkPath);
    QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll() == original.readAll(), sameBytes);
    QCOMPARE(RySettings::applicationParam("Watermark/LastSelection").toString(), chosen);
}

void TstDlgWatermarkManage::importRefusals_data()
{
    QTest::addColumn<QString>("choice"); // "bad", "same", or "" (cancelled)
    QTest::addColumn<bool>("warned");
    QTest::newRow("unreadable") << "bad" << true;
    QTest::newRow("the same picture") << "same" << false;
    QTest::newRow("cancelled") << "" << false;
}

void TstDlgWatermarkManage::importRefusals()
{
    QFETCH(QString, choice);
    QFETCH(bool, warned);
    const QString logo = picture("logo.png", QSize(40, 20));
    QFile bad(m_work.filePath("bad.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    open({ pictureRecord("Logo", logo), textRecord("Text", "Hello") }, 0);
    m_chosenFile = choice == "bad" ? bad.fileName() : choice == "same" ? logo : QString();

    m_dialog->onBtnPicBrowseClicked();
    m_dialog->onTimerBrowse();
    const QList<RyModalRequest> boxes = asked(RyModalRequest::MessageBox);
    QCOMPARE(boxes.size(), int(warned));
    if (warned) {
        QCOMPARE(boxes.first().text,
            QStringLiteral("Failed to load the picture. Please check whether the picture is standard."));
        QCOMPARE(boxes.first().icon, 2);
    }
    QVERIFY(!part<QToolButton>("btnSave")->isEnabled());
    QCOMPARE(savedRecord(0).m_strWaterMarkPath, logo);
}

void TstDlgWatermarkManage::deleteKeepsDefaultsAndLibraryFiles()
{
    const QString libraryPicture = WaterMarkDataManage::getWaterMarkPngSavePath(false, "logo", "png");
    QVERIFY(QImage(40, 20, QImage::Format_RGB32).save(libraryPicture));
    const QList<WaterMarkData> library
        = { WaterMarkData(), textRecord("Text", "Hello"), pictureRecord("Logo", libraryPicture) };
    open(library, 0);

    m_dialog->onBtnDeleteClicked(); // the default picture watermark stays
    QCOMPARE(list(true)->count(), 2);
    QVERIFY(!part<QToolButton>("btnDelete")->isEnabled());
    QTest::mouseClick(part<QToolButton>("btnUseText"), Qt::LeftButton);
    m_dialog->onBtnDeleteClicked(); // and the default text watermark
    QCOMPARE(list(false)->count(), 1);

    QTest::mouseClick(part<QToolButton>("btnUsePng"), Qt::LeftButton);
    chooseRow(list(true), 2);
    QVERIFY(part<QToolButton>("btnDelete")->isEnabled());
    m_dialog->onBtnDeleteClicked();
    QCOMPARE(rowNames(list(true)).size(), 1);
    QCOMPARE(list(true)->getCurDataIndex(), 0);

    // Closed without saving: the library still names the picture, so it stays.
    m_boxAnswer = QDialogButtonBox::No;
    m_dialog->close();
    QCOMPARE(asked(RyModalRequest::MessageBox).size(), 1);
    m_dialog.reset();
    QVERIFY(QFile::exists(libraryPicture));
    QCOMPARE(WaterMarkDataManage::instance()->m_lstWaterMarkData.size(), 3);

    // Saved without the watermark: its picture goes, the default picture stays.
    open(library, 0);
    chooseRow(list(true), 2);
    m_dialog->onBtnDeleteClicked();
    m_dialog->onBtnSaveClicked();
    QVERIFY(!QFile::exists(libraryPicture));
    QVERIFY(QFile::exists(WaterMarkData().m_strWaterMarkPath));
}

void TstDlgWatermarkManage::importedPictureGoesWhenNotSaved()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    m_chosenFile = picture("photo.png", QSize(64, 32));
    m_dialog->onBtnPicBrowseClicked();
    m_dialog->onTimerBrowse();
    m_dialog->onSaveAllData();
    m_dialog->onBtnSaveClicked();
    const QString imported = WaterMarkDataManage::instance()->m_lstWaterMarkData.at(0).m_strWaterMarkPath;
    QVERIFY(QFile::exists(imported));
    const QDir folder(QFileInfo(imported).path());
    const QStringList before = folder.entryList(QDir::Files);

    // A second picture replaces it, then the dialog closes without saving: the saved one stays.
    m_chosenFile = picture("photo2.png", QSize(30, 30));
    m_dialog->onTimerBrowse();
    QCOMPARE(folder.entryList(QDir::Files).size(), before.size() + 1);
    m_boxAnswer = QDialogButtonBox::No;
    m_dialog->close();
    m_dialog.reset();
    QVERIFY(QFile::exists(imported));
    QCOMPARE(folder.entryList(QDir::Files), before);
}

void TstDlgWatermarkManage::closing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("savedOpacity");
    QTest::newRow("unchanged") << false << 0 << false << false << 0 << 100;
    QTest::newRow("yes") << true << int(QDialogButtonBox::Yes) << true << false << 1 << 40;
    QTest::newRow("no") << true << int(QDialogButtonBox::No) << true << false << 0 << 100;
    QTest::newRow("cancel") << true << int(QDialogButtonBox::Cancel) << true << true << -1 << 100;
}

void TstDlgWatermarkManage::closing()
{
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, staysOpen);
    QFETCH(int, result);
    QFETCH(int, savedOpacity);
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    if (edit)
        part<QSpinBox>("spTransparency")->setValue(40);
    QTest::qWait(20);
    m_boxAnswer = answer;

    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QCOMPARE(asked(RyModalRequest::MessageBox).size(), int(asks));
    if (asks)
        QCOMPARE(asked(RyModalRequest::MessageBox).first().text,
            QStringLiteral("You have changed some settings. Do you want to save the changes before exiting?"));
    QCOMPARE(m_dialog->isVisible(), staysOpen);
    if (answer == QDialogButtonBox::Yes) {
        QCOMPARE(finished.size(), 0); // "Apply" saves and accepts shortly after
        QCOMPARE(activeTimers(), 1);
        m_dialog->onTimerApply();
    }
    QCOMPARE(finished.size(), int(result >= 0));
    if (result >= 0)
        QCOMPARE(finished.first().first().toInt(), result);
    QVERIFY(!m_dialog->isApplied() || staysOpen);
    QCOMPARE(WaterMarkDataManage::instance()->m_lstWaterMarkData.at(0).m_nOpacity, savedOpacity);
    if (staysOpen)
        QCOMPARE(part<QSpinBox>("spTransparency")->value(), 40);
}

void TstDlgWatermarkManage::saveAfterAnEditAndAfterARowChange()
{
    const QString logo = picture("logo.png", QSize(40, 20));
    open({ WaterMarkData(), textRecord("Text", "Hello"), pictureRecord("Logo", logo) }, 0);
    QVERIFY(!part<QToolButton>("btnSave")->isEnabled());
    part<QSpinBox>("spTransparency")->setValue(70);
    QVERIFY(part<QToolButton>("btnSave")->isEnabled());
    QVERIFY(part<QToolButton>("btnReset")->isEnabled());

    // Another row keeps the edit; back on the row it shows again.
    chooseRow(list(true), 2);
    QCOMPARE(part<QSpinBox>("spTransparency")->value(), 100);
    QVERIFY(part<QToolButton>("btnSave")->isEnabled());
    chooseRow(list(true), 0);
    QCOMPARE(part<QSpinBox>("spTransparency")->value(), 70);

    // Reset brings back the version the row change stored.
    part<QSpinBox>("spTransparency")->setValue(55);
    m_dialog->onBtnResetClicked();
    QCOMPARE(part<QSpinBox>("spTransparency")->value(), 70);
    QCOMPARE(savedRecord(0).m_nOpacity, 70);
    QVERIFY(m_dialog->isLibraryChanged());
    QVERIFY(!part<QToolButton>("btnSave")->isEnabled());
}

void TstDlgWatermarkManage::newTextKeepsItsTextAcrossRows()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 1);
    m_dialog->onBtnAddClicked();
    m_dialog->onTimerAdd();
    part<QTextEdit>("textEdit")->setPlainText("Mine");
    chooseRow(list(false), 1);
    QCOMPARE(part<QTextEdit>("textEdit")->toPlainText(), QStringLiteral("Hello"));
    chooseRow(list(false), 2);
    QCOMPARE(part<QTextEdit>("textEdit")->toPlainText(), QStringLiteral("Mine"));
    QCOMPARE(savedRecord(2).m_strWatermarkText, QStringLiteral("Mine"));
}

void TstDlgWatermarkManage::loadingARecordIsNoEdit()
{
    WaterMarkData text = textRecord("Text", "Hello");
    text.m_ItemSize = QSize(300, 80);
    text.m_font.setFamily(QStringLiteral("No Such Family Here"));
    text.m_font.setPointSize(40);
    open({ WaterMarkData(), text }, 1);

    QVERIFY(!part<QToolButton>("btnSave")->isEnabled());
    QVERIFY(!part<QToolButton>("btnReset")->isEnabled());
    QCOMPARE(part<QComboBox>("cbFontName")->currentText(), QFontInfo(text.m_font).family());
    QCOMPARE(part<QComboBox>("cbFontSize")->currentText(), QStringLiteral("40"));
    QCOMPARE(savedRecord(1).m_ItemSize, QSize(300, 80));

    // A real choice is an edit.
    part<QComboBox>("cbFontSize")->setCurrentText(QStringLiteral("60"));
    QVERIFY(part<QToolButton>("btnSave")->isEnabled());
    QCOMPARE(savedRecord(1).m_font.pointSize(), 60);
    QCOMPARE(WaterMarkDataManage::instance()->m_lstWaterMarkData.at(1).m_ItemSize, QSize(-1, -1));
}

void TstDlgWatermarkManage::chosenWatermarkFollowsItsRecord()
{
    const QString first = picture("first.png", QSize(32, 32));
    const QString chosen = picture("chosen.png", QSize(64, 16), Qt::blue);
    open({ WaterMarkData(), textRecord("Text", "Hello"), pictureRecord("First", first),
             pictureRecord("Chosen", chosen) },
        3);
    chooseRow(list(true), 2);
    m_dialog->onBtnDeleteClicked();
    m_dialog->onBtnSaveClicked();

    WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    QCOMPARE(manager->m_nCurIndex, 2);
    QCOMPARE(manager->m_lstWaterMarkData.at(2).m_strWaterMarkName, QStringLiteral("Chosen"));
    QCOMPARE(RySettings::applicationParam("WatermarkIndex").toInt(), 2);
    QCOMPARE(QImage(WaterMarkDataManage::cachePicturePath()).size(), QSize(64, 16));

    // Deleting the chosen watermark chooses none.
    chooseRow(list(true), 3);
    m_dialog->onBtnDeleteClicked();
    m_dialog->onBtnSaveClicked();
    QCOMPARE(manager->m_nCurIndex, -1);
    QCOMPARE(RySettings::applicationParam("WatermarkIndex").toInt(), -1);
}

void TstDlgWatermarkManage::emptyLibraryStoresNothing()
{
    open({}, -1);
    QVERIFY(part<QToolButton>("btnNoWater")->isChecked());
    QTest::mouseClick(part<QToolButton>("btnUsePng"), Qt::LeftButton);
    part<QSpinBox>("spTransparency")->setValue(50);
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    m_dialog->close();
    QCOMPARE(asked(RyModalRequest::MessageBox).size(), 0);
    QTRY_COMPARE(finished.size(), 1); // once the preview's render has ended
    QVERIFY(WaterMarkDataManage::instance()->m_lstWaterMarkData.isEmpty());
}

void TstDlgWatermarkManage::applyChoosesTheVisibleWatermark_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("appliedIndex");
    QTest::newRow("picture") << "btnUsePng" << 2 << 2;
    QTest::newRow("text") << "btnUseText" << 1 << 1;
    QTest::newRow("none") << "btnNoWater" << -1 << -1;
}

void TstDlgWatermarkManage::applyChoosesTheVisibleWatermark()
{
    QFETCH(QString, page);
    QFETCH(int, row);
    QFETCH(int, appliedIndex);
    const QString logo = picture("logo.png", QSize(48, 24), Qt::green);
    open({ WaterMarkData(), textRecord("Text", "Hello"), pictureRecord("Logo", logo) }, 0);
    QTest::mouseClick(m_dialog->findChild<QToolButton*>(page), Qt::LeftButton);
    if (row >= 0)
        chooseRow(list(page == "btnUsePng"), row);
    if (page == "btnUsePng")
        part<QSpinBox>("spTransparency")->setValue(50);
    QTest::qWait(50);

    m_dialog->onBtnApplyClicked();
    m_dialog->onTimerApply();
    QTRY_COMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_dialog->isApplied());
    QCOMPARE(m_dialog->appliedIndex(), appliedIndex);
    if (page == "btnUsePng") {
        const QImage cache(WaterMarkDataManage::cachePicturePath());
        QCOMPARE(cache.size(), QSize(48, 24));
        QVERIFY(qAbs(qAlpha(cache.pixel(24, 12)) - 128) <= 3);
        QCOMPARE(WaterMarkDataManage::instance()->m_lstWaterMarkData.at(2).m_nOpacity, 50);
    }
}

void TstDlgWatermarkManage::gridButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("margins");
    QTest::addColumn<QString>("text");
    const char* names[] = { "btnLT", "btnMT", "btnRT", "btnLM", "btnMM", "btnRM", "btnLB", "btnMB", "btnRB" };
    const QList<QList<int>> margins = { { 60, -1, -1, 60 }, { 60, -1, -1, -1 }, { 60, 60, -1, -1 }, { -1, -1, -1, 60 },
        { -1, -1, -1, -1 }, { -1, 60, -1, -1 }, { -1, -1, 60, 60 }, { -1, -1, 60, -1 }, { -1, 60, 60, -1 } };
    const QStringList places = { "Top-left", "Top-middle", "Top-right", "Left-middle", "Center", "Right-middle",
        "Bottom-left", "Bottom-middle", "Bottom-right" };
    for (int i = 0; i < 9; ++i) {
        const QString text = places.at(i) + " Display (Click the 9-Panel Grid to preset the position)";
        QTest::newRow(names[i]) << QString(names[i]) << margins.at(i) << text;
        QTest::newRow(qPrintable(QString(names[i]) + "2")) << QString(names[i]) + "2" << margins.at(i) << text;
    }
}

void TstDlgWatermarkManage::gridButtons()
{
    QFETCH(QString, button);
    QFETCH(QList<int>, margins);
    QFETCH(QString, text);
    const bool picture = !button.endsWith('2');
    open({ WaterMarkData(), textRecord("Text", "Hello") }, picture ? 0 : 1);

    QTest::mouseClick(m_dialog->findChild<QToolButton*>(button), Qt::LeftButton);
    QCOMPARE(part<QLabel>(picture ? "labPosInfo" : "labPosInfo2")->text(), text);
    QStringList checked;
    for (QToolButton* grid : part<QFrame>(picture ? "frmPosSet" : "frmPosSet2")->findChildren<QToolButton*>()) {
        if (grid->isChecked())
            checked << grid->objectName();
    }
    QCOMPARE(checked, QStringList { button });
    // Bottom-right is where a new watermark already sits.
    QCOMPARE(part<QToolButton>("btnSave")->isEnabled(), button != "btnRB" && button != "btnRB2");
    QCOMPARE(savedRecord(picture ? 0 : 1).m_lstMargin, margins);
}

void TstDlgWatermarkManage::positionTexts_data()
{
    QTest::addColumn<QList<int>>("margins");
    QTest::addColumn<QString>("place");
    QTest::newRow("top and bottom") << QList<int> { 10, -1, 20, -1 } << "Top-middle";
    QTest::newRow("bottom and left") << QList<int> { -1, -1, 5, 7 } << "Bottom-left";
    QTest::newRow("all four") << QList<int> { 1, 2, 3, 4 } << "Top-left";
    QTest::newRow("right and top") << QList<int> { 0, 9, -1, -1 } << "Top-right";
    QTest::newRow("right and bottom") << QList<int> { -1, 0, 0, -1 } << "Bottom-right";
    QTest::newRow("left and right") << QList<int> { -1, 8, -1, 8 } << "Right-middle";
    QTest::newRow("none") << QList<int> { -1, -1, -1, -1 } << "Center";
}

void TstDlgWatermarkManage::positionTexts()
{
    QFETCH(QList<int>, margins);
    QFETCH(QString, place);
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    m_dialog->onChangPosModeLableInfo(margins, false);
    QCOMPARE(part<QLabel>("labPosInfo2")->text(), place + " Display (Click the 9-Panel Grid to preset the position)");
}

void TstDlgWatermarkManage::itemSizeSizesThePreview()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    m_dialog->onItemSizeLoaded(true, 200, 100);
    QCOMPARE(part<QFrame>("frmShow")->size(), withBorder(QSize(200, 100)));
    QCOMPARE(part<QLabel>("label")->text(), QStringLiteral("Size: 200px * 100px"));
    m_dialog->onItemSizeLoaded(false, 50, 20);
    QCOMPARE(part<QFrame>("frmShow2")->size(), withBorder(QSize(50, 20)));
    QCOMPARE(part<QLabel>("label")->text(), QStringLiteral("Size: 200px * 100px"));
}

void TstDlgWatermarkManage::customPlacement()
{
    const QString logo = picture("logo.png", QSize(200, 100), Qt::yellow);
    open({ pictureRecord("Logo", logo), textRecord("Text", "Hello") }, 0);
    QVERIFY(part<QToolButton>("btnPreview")->isEnabled());

    // The pick: the fake engine's capture hands back the selected region.
    m_dialog->onBtnPreviewClicked();
    QVERIFY(!m_dialog->isVisible());
    const QRect region(100, 80, 1280, 720);
    m_placement = [&](QWidget* host) {
        auto* editor = host->findChild<WatermarkEditorFrame*>();
        QVERIFY(editor);
        QCOMPARE(host->geometry(), region);
        QTest::qWait(10); // the editor lays the item out
        const WaterMarkData record = pictureRecord("Logo", logo);
        const QRect item
            = WaterMarkDataManage::onCalculationRect(editor->getBackGroundRect(), QSize(200, 100), &record);
        // Dragged into the top-left quarter: 50 px from the left, 40 from the top. Sent to the
        // window, which holds the pointer between press and release as a real one does.
        const QPoint grab = editor->mapTo(host, item.center());
        const QPoint drop = grab + editor->getBackGroundRect().topLeft() + QPoint(50, 40) - item.topLeft();
        QTest::mousePress(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, grab);
        QTest::mouseMove(host->windowHandle(), drop);
        QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, drop);
    };
    QImage capture(region.size(), QImage::Format_RGB32);
    capture.fill(Qt::darkGray);
    const QString capturePath = m_work.filePath("capture.png");
    QVERIFY(capture.save(capturePath));
    m_dialog->onGetCusRectDlgBg(capturePath, region);
    QTRY_VERIFY(m_dialog->isVisible());

    QCOMPARE(m_dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(part<QLabel>("labPosInfo")->text(),
        QStringLiteral("Top-left Display (Click the 9-Panel Grid to preset the position)"));
    QVERIFY(part<QToolButton>("btnLT")->isChecked());
    QVERIFY(part<QToolButton>("btnSave")->isEnabled());
    QCOMPARE(part<QFrame>("frmShow")->size(), withBorder(QSize(200, 100)));
    const WaterMarkData placed = savedRecord(0);
    QCOMPARE(placed.m_lstMargin, QList<int>({ 40, -1, -1, 50 }));
    QCOMPARE(placed.m_ItemSize, QSize(200, 100));
}

void TstDlgWatermarkManage::smallRegionStaysUnderItsCapture()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    const QRect region(500, 400, 300, 200);
    QRect shown;
    m_placement = [&](QWidget* host) { shown = host->geometry(); };
    QImage capture(region.size(), QImage::Format_RGB32);
    capture.fill(Qt::darkGray);
    const QString capturePath = m_work.filePath("small.png");
    QVERIFY(capture.save(capturePath));
    m_dialog->hide();
    m_dialog->onGetCusRectDlgBg(capturePath, region);
    QTRY_VERIFY(m_dialog->isVisible());
    // The editor is larger than the region and centred on it.
    QVERIFY(shown.width() > region.width() && shown.height() > region.height());
    QCOMPARE(shown.center(), region.center());
}

// The placement editor runs its own loop, and holds the program's other windows back meanwhile.
void TstDlgWatermarkManage::placementEditorIsModal()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    QString activeModal;
    RyModalAnswerer::setAnswerer([&activeModal](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.dialogClass != QLatin1String("DlgScreenEditWaterMark"))
            return RyModalAnswer { 1, {}, {} };
        QTimer::singleShot(0, request.dialog, [&activeModal, host = request.dialog] {
            const QWidget* modal = QApplication::activeModalWidget();
            activeModal = modal ? modal->metaObject()->className() : "none";
            qobject_cast<QDialog*>(host)->reject();
        });
        return std::nullopt;
    });
    const QRect region(100, 100, 300, 200);
    QImage capture(region.size(), QImage::Format_RGB32);
    capture.fill(Qt::darkGray);
    const QString capturePath = m_work.filePath("modal.png");
    QVERIFY(capture.save(capturePath));
    m_dialog->hide();
    m_dialog->onGetCusRectDlgBg(capturePath, region);
    QTRY_COMPARE(activeModal, QStringLiteral("DlgScreenEditWaterMark"));
    QTRY_VERIFY(m_dialog->isVisible());
}

void TstDlgWatermarkManage::cancelledPickShowsTheDialogAgain()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 0);
    m_dialog->onBtnPreviewClicked();
    QVERIFY(!m_dialog->isVisible());
    FakeEngine::instance().callbacks().imageCapture->OnClose(); // Escape on the selection
    QTRY_VERIFY(m_dialog->isVisible());
    QCOMPARE(asked(RyModalRequest::Dialog).size(), 0); // no editor
}

void TstDlgWatermarkManage::rendersAreCoalesced()
{
    const QString logo = picture("logo.png", QSize(40, 40));
    open({ pictureRecord("Logo", logo), textRecord("Text", "Hello") }, 0);
    RenderCounter counter;
    WaterMarkDataManage::instance()->installEventFilter(&counter);
    QSpinBox* opacity = part<QSpinBox>("spTransparency");
    // While the first render waits on its thread, two more edits arrive.
    counter.onRender = [&] {
        if (counter.count == 1) {
            QTimer::singleShot(0, opacity, [opacity] {
                opacity->setValue(60);
                opacity->setValue(30);
            });
        }
    };
    opacity->setValue(80);
    QTRY_COMPARE(counter.count, 2);
    QTest::qWait(50);
    WaterMarkDataManage::instance()->removeEventFilter(&counter);
    QCOMPARE(counter.count, 2);
    const QImage shown = part<WatermarkEditorFrame>("frmShow")->getEditItemThumbDraw();
    QVERIFY(qAbs(qAlpha(shown.pixel(20, 20)) - 77) <= 3); // 30 %
}

void TstDlgWatermarkManage::fontStyleOfARecord_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("sizeRow");
    QTest::newRow("58 reads bold") << 58 << 9 << true << 0;
    QTest::newRow("57 does not") << 57 << 20 << false << 11;
    QTest::newRow("the largest size") << 50 << 380 << false << 371;
}

void TstDlgWatermarkManage::fontStyleOfARecord()
{
    QFETCH(int, weight);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(int, sizeRow);
    WaterMarkData text = textRecord("Text", "Hi");
    text.m_font.setWeight(weight);
    text.m_font.setPointSize(pointSize);
    open({ WaterMarkData(), text }, 1);
    QCOMPARE(part<QToolButton>("btnFontBold")->isChecked(), bold);
    QCOMPARE(part<QComboBox>("cbFontSize")->currentIndex(), sizeRow);
    QCOMPARE(part<QComboBox>("cbFontSize")->count(), 372);

    QTest::mouseClick(part<QToolButton>("btnFontBold"), Qt::LeftButton);
    QCOMPARE(savedRecord(1).m_font.weight(), bold ? 50 : 75);
}

void TstDlgWatermarkManage::textComesBackOnFocusLoss()
{
    open({ WaterMarkData(), textRecord("Text", "Hello") }, 1);
    QTextEdit* text = part<QTextEdit>("textEdit");
    text->setPlainText("Hello there");
    text->clear();
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(text, &focusOut);
    QCOMPARE(text->toPlainText(), QStringLiteral("Hello there"));
    QCOMPARE(savedRecord(1).m_strWatermarkText, QStringLiteral("Hello there"));

    // Saving an emptied text keeps the last one too.
    text->clear();
    QCOMPARE(savedRecord(1).m_strWatermarkText, QStringLiteral("Hello there"));
    QCOMPARE(text->toPlainText(), QStringLiteral("Hello there"));
}

QTEST_MAIN(TstDlgWatermarkManage)
#include "tst_dlgwatermarkmanage.moc"
