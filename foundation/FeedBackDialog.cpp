#include "FeedBackDialog.h"

#include "Log.h"

void FeedBackDialog::showFeedBack(QWidget*)
{
    Log("FeedBackDialog", 1, "showFeedBack: the feedback form is not available in this build");
}
