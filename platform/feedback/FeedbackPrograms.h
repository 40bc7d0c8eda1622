#pragma once

#include <QString>

// The programs that send a request after the program has left it. They live in the private helper
// folder, off the PATH, found relative to the running program's folder: the same rule holds in the
// build tree and in any install prefix. Needs an application object.
namespace FeedbackPrograms {

// Starts the sender detached and exits.
QString launcher();
// Uploads one request file.
QString sender();

} // namespace FeedbackPrograms
