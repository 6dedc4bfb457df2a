#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

// The floor of a save: the same bytes written as durably as the save writes them, with the fewest
// system calls (a temporary file, one write, fsync, rename over path, fsync of the folder).
inline bool DurableWrite(const std::string& path, const std::string& folder, std::string_view bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) return false;
    // As durable as the save: the rename reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return synced;
}
