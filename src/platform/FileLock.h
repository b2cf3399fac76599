#pragma once
#include <chrono>
#include <string>

// An exclusive advisory lock held for a read-modify-write of a stored file. It lives on a file of
// its own beside the guarded one ("<file>.lock"), because the guarded file is replaced by a rename
// and a lock on it would go with the old file. Closing releases it.
//
// Our own runs hold it for milliseconds, but any program that can open the lock file can hold it
// for ever (a shared lock needs only the right to read it), so the wait has an end: past it the
// lock is not held and timedOut() says so. A reader then goes on without it; a writer refuses.
class FileLock {
public:
    static constexpr std::chrono::milliseconds Patience{10000};

    explicit FileLock(const std::string& guardedPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked (a missing or read-only folder), or
    // when another process held the lock for the whole wait.
    bool held() const { return fd_ >= 0; }
    bool timedOut() const { return timedOut_; }

private:
    int fd_ = -1;
    bool timedOut_ = false;
};
