// Launcher <sender path> <request path>: starts the feedback sender with the request path as its
// one argument, detached in a session of its own, so that it outlives the program that asked.
// Exits 0 once the sender's program has been executed, 1 when it could not be.

#include "FileDescriptor.h"
#include "Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const char* const logTag = "Launcher";
constexpr int childFailedStatus = 127;

// What a child reports through the pipe when it fails: the step and errno.
struct ChildFailure {
    enum Step : int { NewSession, SecondFork, Exec } step;
    int error;
};

const char* stepName(ChildFailure::Step step)
{
    switch (step) {
    case ChildFailure::NewSession:
        return "setsid";
    case ChildFailure::SecondFork:
        return "fork";
    case ChildFailure::Exec:
        return "exec";
    }
    return "?";
}

[[noreturn]] void failInChild(int reportFd, ChildFailure::Step step)
{
    const ChildFailure failure { step, errno };
    // A few bytes into a pipe whose reader waits; a child has nothing else left to tell it with.
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &failure, sizeof failure);
    ::_exit(childFailedStatus);
}

// A detached program must not hold its caller's terminal or pipes: a closed pipe would end it
// with SIGPIPE at its first line of output.
void detachStandardStreams()
{
    FileDescriptor devNull(::open("/dev/null", O_RDWR));
    if (devNull.get() < 0)
        return;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fd != devNull.get())
            ::dup2(devNull.get(), fd);
    }
    // Opened where a standard stream was closed, it has become that stream.
    if (devNull.get() <= STDERR_FILENO)
        devNull.release();
}

// Runs in the first child: a new session, then a grandchild that execs the sender. The first
// child exits at once, so the grandchild is adopted by init and never lingers as a zombie.
[[noreturn]] void startSender(int reportFd, const char* senderPath, const char* requestPath)
{
    if (::setsid() < 0)
        failInChild(reportFd, ChildFailure::NewSession);
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
        failInChild(reportFd, ChildFailure::SecondFork);
    if (grandchild > 0)
        ::_exit(0);

    detachStandardStreams();
    // Nor any other descriptor it inherited; the report pipe stays open up to the exec.
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    char* const arguments[] = { const_cast<char*>(senderPath), const_cast<char*>(requestPath), nullptr };
    ::execv(senderPath, arguments);
    failInChild(reportFd, ChildFailure::Exec);
}

// Reads the children's report until every write end is closed: nothing means the exec succeeded.
bool readChildFailure(int readFd, ChildFailure& failure)
{
    size_t received = 0;
    auto* bytes = reinterpret_cast<char*>(&failure);
    while (received < sizeof failure) {
        const ssize_t n = ::read(readFd, bytes + received, sizeof failure - received);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        received += static_cast<size_t>(n);
    }
    return received == sizeof failure;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        Log(logTag, 2, "usage: %s <sender path> <request path>", argc > 0 ? argv[0] : "Launcher");
        return 1;
    }
    const char* senderPath = argv[1];
    const char* requestPath = argv[2];

    // Close-on-exec: a successful exec closes the grandchild's write end without a word.
    int pipeFds[2] = { -1, -1 };
    if (::pipe2(pipeFds, O_CLOEXEC) < 0) {
        Log(logTag, 2, "cannot make a pipe: %s", std::strerror(errno));
        return 1;
    }
    const FileDescriptor readEnd(pipeFds[0]);
    FileDescriptor writeEnd(pipeFds[1]);

    const pid_t child = ::fork();
    if (child < 0) {
        Log(logTag, 2, "cannot fork: %s", std::strerror(errno));
        return 1;
    }
    if (child == 0)
        startSender(writeEnd.get(), senderPath, requestPath);

    writeEnd.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    ChildFailure failure {};
    if (readChildFailure(readEnd.get(), failure)) {
        Log(logTag, 2, "cannot start %s (%s): %s", senderPath, stepName(failure.step), std::strerror(failure.error));
        return 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log(logTag, 2, "cannot start %s: the starting process ended with status %d", senderPath, status);
        return 1;
    }
    Log(logTag, 1, "started %s %s", senderPath, requestPath);
    return 0;
}
