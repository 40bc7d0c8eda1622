/*
 * Checks which share buttons the dialog shows and which address each opens, first on the dialog
 * alone and then from the recordings list. A handler registered for https collects the addresses
 * in m_urls, so no browser starts and the tests can compare what would have been opened. The
 * collected addresses and the modal answerer outlive a single test, so init clears the first and
 * cleanup removes the second.
 */
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "UrlRecorder.h"
#include "foundation/HistoryFileUtils.h"
#include "library/DlgRecordShare.h"
#include "library/HistoryFileListWidget.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Runs against its own product data (share_product.ini): only YouTube and Wechat have addresses.
class TstDlgRecordShare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlySitesWithAnAddressHaveButtons();
    void buttonOpensItsSiteAndCloses_data();
    void buttonOpensItsSiteAndCloses();
    void translatedToolTipKeepsTheSite();
    void listSharesTheCurrentRecording();

private:
    QTemporaryDir m_work;
    UrlRecorder m_urls;
};

void TstDlgRecordShare::initTestCase()
{
    QVERIFY(m_work.isValid());
    // The history and settings written by these tests go into the temporary folder and not into
    // the user's own store.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    // QDesktopServices finds the slot by this name at run time, so renaming it in UrlRecorder
    // would break the capture without a compile error.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
}

void TstDlgRecordShare::init()
{
    m_urls.opened.clear();
}

void TstDlgRecordShare::cleanup()
{
    // The answerer captures local variables of the test by reference. Qt Test runs cleanup after a
    // failed test as well, so it never stays behind with dangling references.
    RyModalAnswerer::clearAnswerer();
}

void TstDlgRecordShare::onlySitesWithAnAddressHaveButtons()
{
    DlgRecordShare dialog(nullptr, QStringLiteral("/videos/clip.mp4"));
    QStringList shown;
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    for (const QPushButton* button : buttons) {
        // The dialog has not been shown, so isVisible() would be false for every button;
        // isVisibleTo tells whether the button would appear along with the dialog.
        if (button->isVisibleTo(&dialog))
            shown.append(button->toolTip());
    }
    // All 17 buttons exist whether or not their site has an address; the 15 without one are only
    // hidden.
    QCOMPARE(buttons.size(), 17);
    QCOMPARE(shown, QStringList({ "YouTube", "Wechat" }));
}

void TstDlgRecordShare::buttonOpensItsSiteAndCloses_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QUrl>("address");
    QTest::newRow("plain address") << "btnYoutube"
                                   << "/videos/clip.mp4" << QUrl("https://video.example/upload");
    // Only the file name is inserted, without its folder, and it is percent-encoded: the space
    // becomes %20 and the ampersand %26, which would otherwise begin a new query parameter.
    QTest::newRow("file named") << "btnWechat"
                                << "/videos/My clip&co.mp4"
                                << QUrl("https://chat.example/share?name=My%20clip%26co.mp4");
}

void TstDlgRecordShare::buttonOpensItsSiteAndCloses()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QUrl, address);

    DlgRecordShare dialog(nullptr, file);
    dialog.show();
    dialog.findChild<QPushButton*>(button)->click();
    // Comparing the whole list also rules out a second address opened by the same click.
    QCOMPARE(m_urls.opened, QList<QUrl>({ address }));
    QVERIFY(!dialog.isVisible());
}

// The site is found by the button, so a translated tool tip opens the same address.
void TstDlgRecordShare::translatedToolTipKeepsTheSite()
{
    // Built without a file, which is enough here because this site's address does not contain the
    // file name.
    DlgRecordShare dialog(nullptr);
    auto* youtube = dialog.findChild<QPushButton*>(QStringLiteral("btnYoutube"));
    youtube->setToolTip(QStringLiteral("Videoportal"));
    youtube->click();
    QCOMPARE(m_urls.opened, QList<QUrl>({ QUrl("https://video.example/upload") }));
}

void TstDlgRecordShare::listSharesTheCurrentRecording()
{
    const QString path = m_work.filePath(QStringLiteral("Video_26-12-01_10-00-00.mp4"));
    testfiles::writeFile(path, "movie");
    // The entry must be in the history before the list widget is built, so that the list has a row
    // 0 to share.
    HistoryFileUtils::addSavefileHistroy(
        path, HistoryFileType_Video, QStringLiteral("1280*720"), QStringLiteral("00:00:05"), QStringLiteral("1MB"));
    HistoryFileListWidget list;
    // Sharing uses the current row, so it is selected before the button is clicked.
    list.setCurrentRow(0);
    QStringList asked;
    // Has to be installed before the click that opens the dialog. It notes the dialog's class,
    // presses the Wechat button inside it and then supplies the answer, so the modal call returns
    // without a user.
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        asked.append(request.dialogClass);
        request.dialog->findChild<QPushButton*>(QStringLiteral("btnWechat"))->click();
        return std::optional<RyModalAnswer>(RyModalAnswer { 0, {}, {} });
    });

    QTest::mouseClick(
        list.itemWidget(list.item(0))->findChild<QPushButton*>(QStringLiteral("btnShare")), Qt::LeftButton);

    // Exactly one dialog may have been asked for, and it must be the share dialog.
    QCOMPARE(asked, QStringList({ "DlgRecordShare" }));
    QCOMPARE(m_urls.opened, QList<QUrl>({ QUrl("https://chat.example/share?name=Video_26-12-01_10-00-00.mp4") }));
}

QTEST_MAIN(TstDlgRecordShare)
#include "tst_dlgrecordshare.moc"
