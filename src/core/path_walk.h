// Names walked one folder at a time through descriptors: each step looks a
// component up in the folder before it, so the cost of a name grows with its
// length, never with its square, however deep it goes.
#pragma once

#include <string>
#include <unistd.h>

/// A descriptor, closed when it goes out of scope.
class PathFd {
public:
    explicit PathFd(int fd = -1) : m_fd(fd) {}
    ~PathFd() { Reset(-1); }
    PathFd(const PathFd&) = delete;
    PathFd& operator=(const PathFd&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

/// Absolute form of a name: "\" read as "/", relative names taken from the
/// current directory, "." and ".." folded and symbolic links of the existing
/// part resolved, so that prefix tests see where the file really is.
std::string Path_Resolve(const char* name);
/// True when the file system can hold the absolute `path`: shorter than the
/// system's path limit, and every component that does not exist yet a name
/// the file system accepts (asked of the deepest folder that does exist).
bool Path_FitsFileSystem(const std::string& path);
