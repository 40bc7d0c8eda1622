#include "RecordHistoryTool.h"

#include "Log.h"
#include "RecordHistoryDlg.h"
#include "RyProductInfo.h"
#include "app/MainWindowBase.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/widgets/UIHelper.h"
#include "recorder/RecordParameter.h"

namespace {
const char* const kLogTag = "RecordHistoryTool";
}

RecordHistoryTool::RecordHistoryTool(QWidget* parent)
    : QFrame(parent)
    , m_historyDlg(new RecordHistoryDlg(this))
{
    SignalsTransfer* hub = SignalsTransfer::instance();
    connect(hub, &SignalsTransfer::showHistory, this, &RecordHistoryTool::onShowHistory);
    connect(hub, &SignalsTransfer::onAddHistoryFile, m_historyDlg, [this] { m_historyDlg->isAddedHistory(); });
    m_historyDlg->setWindowTitle(RyProductInfo::productName());
}

RecordHistoryTool::~RecordHistoryTool() = default;

void RecordHistoryTool::setMainWindowBase(MainWindowBase* frame)
{
    m_frame = frame;
}

void RecordHistoryTool::setChooseWhat(int mode)
{
    m_chooseWhat = mode;
}

bool RecordHistoryTool::isShowHistory() const
{
    return m_historyShown;
}

void RecordHistoryTool::onShowHistory()
{
    m_historyShown = true;
    emit sigShowChildeDlg(false);
    m_historyDlg->show();
    UIHelper::moveParentWidgetCenter(m_historyDlg, m_frame, true);
    m_historyDlg->exec();
    m_historyShown = false;
    // A webcam-only recording has its own window to return to.
    if (!RecordParameter::instance()->isOnlyRecordCamera())
        emit sigShowChildeDlg(true);
}

void RecordHistoryTool::onCheckDurationState(bool afterStop)
{
    Log(kLogTag, 1, "onCheckDurationState(%d): no record-length display yet", afterStop);
}
