// Exclusive lock between every copy of the platform layer and every process
// using the system root: an flock on a file in a folder of the root.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

class PltFileLock {
public:
    // Takes the lock on <dir>/<name>, making the folder, and waits for it; an
    // empty dir (no system root) takes nothing, as there is nothing to guard.
    PltFileLock(const std::string &dir, const char *name)
    {
        if (dir.empty())
            return;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        fd_ = ::open((dir + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // Gives the lock back.
    ~PltFileLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    PltFileLock(const PltFileLock &) = delete;
    PltFileLock &operator=(const PltFileLock &) = delete;

private:
    int fd_ = -1;
};
