/*
 * Offers share buttons and opens the chosen site in the browser with the recording's file name in
 * the address. One table links each button to the product parameter that holds its address. The
 * constructor uses it to connect the buttons and hide those without an address, and openShare uses
 * it to get from the clicked button back to the address.
 */
#include "DlgRecordShare.h"

#include "Log.h"
#include "RyProductInfo.h"
#include "foundation/Utils.h"
#include "ui_DlgRecordShare.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

namespace {

const char* const kLogTag = "DlgRecordShare";

struct ShareSite {
    // The button's object name in the form; a renamed button has to be renamed here too.
    const char* buttonName;
    const char* addressKey;
};

// Keyed by the button, never by its tool tip, which is translated.
constexpr ShareSite kShareSites[] = {
    { "btnYoutube", "YouTubeUrl" },
    { "btnFacebookR", "FacebookRUrl" },
    { "btnTwitter", "TwitterUrl" },
    { "btnGooglePlus", "GooglePlusUrl" },
    { "btnVimo", "VimoUrl" },
    { "btnIns", "InstagramUrl" },
    { "btnFlickr", "FlickrUrl" },
    { "btnQQ", "QQUrl" },
    { "btnWechat", "WeChatUrl" },
    { "btnPanbaidu", "PanBaiduUrl" },
    { "btnDouyin", "DouYinUrl" },
    { "btnWeibo", "WeiboUrl" },
    { "btnWeiyun", "WeiYunUrl" },
    { "btnWeishi", "WeiShiUrl" },
    { "btnKuaishou", "KuaiShouUrl" },
    { "btnDingtalk", "DingTalkUrl" },
    { "btnWorkwechat", "WorkWeChatUrl" },
};

// The product parameter that holds the address of a share button's site; empty for any other name.
QString addressKey(const QString& buttonName)
{
    for (const ShareSite& site : kShareSites) {
        if (buttonName == QLatin1String(site.buttonName))
            return QLatin1String(site.addressKey);
    }
    return QString();
}

} // namespace

// Only the file name is kept from filePath, so the folder does not appear in the address.
DlgRecordShare::DlgRecordShare(QWidget* parent, const QString& filePath)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::DlgRecordShare>())
    , m_fileName(QFileInfo(filePath).fileName())
{
    m_ui->setupUi(this);
    setWindowTitle(RyProductInfo::productName());
    for (const ShareSite& site : kShareSites) {
        // Each table entry needs a QPushButton of that name in the form, because the result is
        // used without a null test.
        auto* button = findChild<QPushButton*>(QLatin1String(site.buttonName));
        connect(button, &QAbstractButton::clicked, this, &DlgRecordShare::openShare);
        // A product leaves a site out by having no address for it.
        button->setVisible(!RyProductInfo::extendParam(QLatin1String(site.addressKey)).isEmpty());
    }
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgRecordShare::~DlgRecordShare() = default;

void DlgRecordShare::openShare()
{
    // sender() is set only while a signal is being delivered, so this slot works from a button's
    // click; called directly, it ends up with an empty key.
    const QObject* button = sender();
    const QString key = button ? addressKey(button->objectName()) : QString();
    QString address = RyProductInfo::extendParam(key);
    // The name is percent-encoded so that spaces and signs such as & or # do not break the
    // address: "my clip.mp4" goes in as "my%20clip.mp4". An address without "%1" stays as it is.
    address.replace(QLatin1String("%1"), QString::fromLatin1(QUrl::toPercentEncoding(m_fileName)));
    Log(kLogTag, 1, "share on %s", qUtf8Printable(address));
    if (!QDesktopServices::openUrl(QUrl(address)))
        Log(kLogTag, 2, "no browser opens %s", qUtf8Printable(address));
    // The dialog closes whether or not a browser opened; a failure is only logged.
    close();
}

void DlgRecordShare::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    RyDialogBase::changeEvent(event);
}
