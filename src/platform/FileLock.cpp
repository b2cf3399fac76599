#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

FileLock::FileLock(const std::string& guardedPath) {
    std::string path = guardedPath + ".lock";
    // Not blocking on open: whatever stands at the lock's name must not hang the run.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    // A lock file left read-only still locks.
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return;
    // A free lock costs one call. A held one is asked for again after a pause that grows by a
    // millisecond each time up to five: a Save holds it for a few, and a wait then ends within
    // a few milliseconds of the release; a lock held to the end costs two thousand calls.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            timedOut_ = true;
            break;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause + std::chrono::milliseconds(1), std::chrono::milliseconds(5));
    }
    ::close(fd_);
    fd_ = -1;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}
