#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

struct LogTarget {
    std::mutex mutex;
    int fd = STDERR_FILENO;
    int level = 1;

    ~LogTarget()
    {
        if (fd != STDERR_FILENO)
            ::close(fd);
    }
};

LogTarget& target()
{
    static LogTarget instance;
    return instance;
}

// Formats into a string of exactly the needed size, so no message is ever truncated.
std::string formatMessage(const char* format, va_list args)
{
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return std::string("(unformattable log message: ") + format + ")";
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    std::string text(static_cast<size_t>(needed), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string linePrefix(const char* tag, int level)
{
    timeval now {};
    gettimeofday(&now, nullptr);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    char stamp[64];
    const size_t len = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char prefix[160];
    std::snprintf(prefix, sizeof prefix, "%.*s.%03ld [%ld] %s L%d: ", static_cast<int>(len), stamp,
        static_cast<long>(now.tv_usec / 1000), static_cast<long>(::syscall(SYS_gettid)), tag ? tag : "-", level);
    return prefix;
}

void writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0)
            return;
        written += static_cast<size_t>(n);
    }
}

} // namespace

void Log(const char* tag, int level, const char* format, ...)
{
    LogTarget& log = target();
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        if (level < log.level)
            return;
    }
    va_list args;
    va_start(args, format);
    std::string line = linePrefix(tag, level) + formatMessage(format ? format : "", args);
    va_end(args);
    line += '\n';

    std::lock_guard<std::mutex> lock(log.mutex);
    writeAll(log.fd, line);
}

bool SetLogfile(const char* path)
{
    int fd = STDERR_FILENO;
    if (path && *path) {
        fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
    }
    LogTarget& log = target();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.fd != STDERR_FILENO)
        ::close(log.fd);
    log.fd = fd;
    return true;
}

void SetLogLevel(int level)
{
    LogTarget& log = target();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.level = level;
}
