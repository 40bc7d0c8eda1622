#pragma once

#include <QFrame>

#include <memory>

namespace Ui {
class TitleTool;
}

// The frame window's title contents: feedback, mini bar and always-in-front buttons, drawn by the
// skin.
class TitleTool : public QFrame {
    Q_OBJECT
public:
    explicit TitleTool(QWidget* parent = nullptr);
    ~TitleTool() override;

    Ui::TitleTool* form() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TitleTool> m_ui;
};
