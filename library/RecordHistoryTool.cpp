#include "RecordHistoryTool.h"

#include "Log.h"

namespace {
const char* const kLogTag = "RecordHistoryTool";
}

RecordHistoryTool::RecordHistoryTool(QWidget* parent)
    : QFrame(parent)
{
}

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
    // The strip opens no recordings dialog yet.
    return false;
}

void RecordHistoryTool::onCheckDurationState(bool afterStop)
{
    Log(kLogTag, 1, "onCheckDurationState(%d): no record-length display yet", afterStop);
}
