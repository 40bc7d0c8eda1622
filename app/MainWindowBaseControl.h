#pragma once

#include "RyCommonMainWindowInt.h"

// Places the framework's About dialog: above other applications' windows, modal to its window.
class MainWindowBaseControl : public RyCommonMainWindowInt {
public:
    MainWindowBaseControl();

    void controlAboutDlg(QWidget* w) override;
};
