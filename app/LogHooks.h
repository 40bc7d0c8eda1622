#pragma once

#include <QtGlobal>

class QString;

// The framework's log receiver: its lines go to the program's log as they are.
void FrameworkCallBackLog(char* line);

// The Qt message handler: messages go to standard output, one line each, without the noise of
// image and style-sheet warnings.
void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& msg);
