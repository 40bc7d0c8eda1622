#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// What a modal box or dialog asks. A test's answerer reads it to decide the answer and to check
// that the right question was put; file-dialog wrappers build one with the file kinds.
struct RyModalRequest {
    enum Kind {
        Dialog, // any RyDialogBase run with exec()
        MessageBox, // RyMessageBox and its static helpers
        InputText, // RyInputDialog
        Color, // RyColorDialog
        OpenDirectory, // folder chooser
        OpenFile, // one existing file
        OpenFiles, // several existing files
        SaveFile // a file name to save under
    };

    Kind kind = Dialog;
    QString dialogClass; // class name of the dialog asked, empty for file dialogs
    QString title;
    QString text; // message, input label
    QString value; // pre-filled text, current colour (#rrggbb), start folder or proposed file name
    QString filter; // allowed file kinds, as the wrapper describes them
    int icon = 0; // RyMessageBox icon number
    int buttons = 0; // QDialogButtonBox::StandardButtons offered
    int defaultButton = 0;
    int escapeButton = 0;
    QMap<int, QString> buttonTexts; // standard button -> its text as shown
    QWidget* dialog = nullptr; // the dialog itself, null for file dialogs
};

// How the answerer closes the request: the value exec() returns (a standard button for message
// boxes, 1 or 0 for dialogs) and, where the dialog hands text back, the text (input, colour name,
// chosen path); several chosen files go in paths.
struct RyModalAnswer {
    int result = 0;
    QString text;
    QStringList paths;
};

// The one place through which tests answer modal boxes and dialogs instead of a user. With no
// answerer set, or when the answerer declines (returns nullopt), the real dialog runs.
class RyModalAnswerer {
public:
    using Answerer = std::function<std::optional<RyModalAnswer>(const RyModalRequest&)>;

    static void setAnswerer(Answerer answerer);
    static void clearAnswerer();
    static bool hasAnswerer();

    // The answer for the request, or nullopt when the real dialog must run.
    static std::optional<RyModalAnswer> answer(const RyModalRequest& request);
};
