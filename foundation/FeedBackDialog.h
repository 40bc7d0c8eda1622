#pragma once

class QWidget;

// The feedback form's entry point. The form and its sender arrive later; until then a request
// for it is logged so the operator sees it was asked for.
class FeedBackDialog {
public:
    FeedBackDialog() = delete;

    static void showFeedBack(QWidget* parent);
};
