// Prints where the program looks for its feedback helpers, by the program's own rule, from wherever
// this probe is placed: the install check puts it into an installed bin/.
#include "FeedbackPrograms.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << FeedbackPrograms::launcher() << '\n' << FeedbackPrograms::sender() << '\n';
    return 0;
}
