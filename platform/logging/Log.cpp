#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

int openForAppending(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

long long fileSize(int fd)
{
    struct stat status { };
    return ::fstat(fd, &status) == 0 ? static_cast<long long>(status.st_size) : 0;
}

// Everything here is used under mutex.
struct LogTarget {
    std::mutex mutex;
    int fd = STDERR_FILENO;
    std::string path; // empty while lines go to standard error
    long long size = 0; // bytes in the file, counted as they are written
    long long rollBytes = kLogRollBytes;
    int level = 1;

    ~LogTarget() { closeFile(); }

    void closeFile()
    {
        if (fd != STDERR_FILENO)
            ::close(fd);
        fd = STDERR_FILENO;
        path.clear();
        size = 0;
    }

    // Rolls the file before a line of lineBytes when the line would take it past the bound; a
    // line longer than the bound still goes to a file of its own.
    void rollBefore(size_t lineBytes)
    {
        if (path.empty() || size == 0 || size + static_cast<long long>(lineBytes) <= rollBytes)
            return;
        // Should the file not move or not reopen, lines keep going where they went, and the
        // next try waits for another bound's worth of them.
        size = 0;
        const std::string rolled = path + kRolledLogSuffix;
        if (::rename(path.c_str(), rolled.c_str()) != 0)
            return;
        const int fresh = openForAppending(path);
        if (fresh < 0)
            return;
        ::close(fd);
        fd = fresh;
        size = fileSize(fd);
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

size_t writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0)
            break;
        written += static_cast<size_t>(n);
    }
    return written;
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
    log.rollBefore(line.size());
    log.size += static_cast<long long>(writeAll(log.fd, line));
}

bool SetLogfile(const char* path)
{
    LogTarget& log = target();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (!path || !*path) {
        log.closeFile();
        return true;
    }
    const int fd = openForAppending(path);
    if (fd < 0)
        return false;
    log.closeFile();
    log.fd = fd;
    log.path = path;
    log.size = fileSize(fd);
    // A file that earlier runs filled rolls before this run's first line.
    if (log.size >= log.rollBytes)
        log.rollBefore(1);
    return true;
}

void SetLogLevel(int level)
{
    LogTarget& log = target();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.level = level;
}

void SetLogRollSize(long long bytes)
{
    LogTarget& log = target();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.rollBytes = bytes;
}
