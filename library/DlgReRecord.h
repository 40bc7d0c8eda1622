#pragma once

#include "DlgMsgBoxWithCheckbox.h"

#include <QString>

// Warns that "Re-Record" throws the current recording away; "Don't remind me" is stored when the
// box is destroyed, whatever closed it.
class DlgReRecord : public DlgMsgBoxWithCheckbox {
    Q_OBJECT
public:
    explicit DlgReRecord(QWidget* parent);
    ~DlgReRecord() override;

    void init() override;
    // The setting that holds "Don't remind me", for callers that test it before building the box.
    static QString registerKey();
};
