/*
 * Builds the title frame from its generated form and polishes its style before it is shown.
 */
#include "TitleTool.h"

#include "ui_TitleTool.h"

TitleTool::TitleTool(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui::TitleTool>())
{
    m_ui->setupUi(this);
    ensurePolished();
}

TitleTool::~TitleTool() = default;
