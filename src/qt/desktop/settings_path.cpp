/*
 * Decides which settings file a process uses, and lets other processes find the one that already
 * keeps it. SettingsPathFromEnvironment gathers the environment and the executable's folder and
 * hands them to ResolveSettingsPathBytes, which picks the path and may create folders. To find the
 * keeper, ComparableSettingsPath brings a path to one spelling and BusNameForSettings hashes that
 * spelling into a bus name, while InstanceLockHeld looks for the file in the kernel's lock table.
 * Paths stay raw bytes throughout, and an empty result means that there is no path.
 */
#include "qt/desktop/settings_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qt/desktop/instance_lock.h"
#include "store/posix_file.h"

namespace kamiba {

namespace {

bool IsAbsolute(const std::string& p) {
    return !p.empty() && p.front() == '/';
}

// Adds a slash only where the folder lacks one: "/" and "x" give "/x", "/a" and "x" give "/a/x".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// mkdir makes one level at a time, so each prefix is tried from the top: "/a/b" makes "/a", then
// "/a/b". Starting at 1 keeps the leading slash from yielding an empty first part.
bool MakePath(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// realpath fails when a part of the path does not exist, so a file not made yet gives an empty
// string here.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string Absolute(const std::string& path) {
    if (IsAbsolute(path)) return path;
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? Join(cwd, path) : path;
}

// Whether /proc/locks holds a lock on the file with this device and inode.
bool LockTableHolds(const std::string& table, const struct stat& st) {
    char id[64];
    // The table writes the device numbers in hex and the inode in decimal. The spaces at both ends
    // keep inode 12 from matching inside 123 or 512.
    std::snprintf(id, sizeof id, " %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    for (std::size_t at = 0; (at = table.find(id, at)) != std::string::npos; ++at) {
        // The lock's kind and the waiter's arrow stand before the id, so only the line's text up
        // to the match is looked at. On the table's first line there is no line break to find, and
        // the head starts at 0.
        const std::size_t line = table.rfind('\n', at);
        const std::string_view head(table.data() + (line == std::string::npos ? 0 : line + 1),
                                    at - (line == std::string::npos ? 0 : line + 1));
        // A waiter ("->") holds nothing.
        if (head.find("->") == std::string_view::npos && head.find("FLOCK") != std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace

std::string ConfigHomeBytes() {
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && IsAbsolute(c)) return c;
    // Not the password database's home: without HOME there is no home folder to use.
    if (const char* h = std::getenv("HOME"); h && IsAbsolute(h)) return Join(h, ".config");
    return {};
}

// For a program in /usr/local/bin this looks for /usr/local/share/applications/kamiba.desktop. An
// empty folder name counts as not installed; without that test the lookup would be relative to the
// working directory.
bool IsInstalledFolderBytes(const std::string& programFolder) {
    struct stat st {};
    return !programFolder.empty() &&
           ::stat(Join(programFolder, "../share/applications/kamiba.desktop").c_str(), &st) == 0;
}

std::string ResolveSettingsPathBytes(const std::string& programFolder, const std::string& kamibaIni,
                                     const std::string& configHome) {
    // A path given explicitly wins unconditionally: it is not checked, and its folder is not
    // created.
    if (!kamibaIni.empty()) return kamibaIni;
    // A folder the user may write is a portable copy's own, unless the program was installed there
    // (a prefix in the home folder, or root's /usr/local): then the memos are the user's, not the copy's.
    struct stat st {};
    if (!programFolder.empty() && ::stat(programFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::access(programFolder.c_str(), W_OK) == 0 && !IsInstalledFolderBytes(programFolder)) {
        return Join(programFolder, "KAMIBA.INI");
    }
    // An installed program's folder is not the user's: saves go to the configuration folder, and
    // without one there is no place for them.
    if (configHome.empty()) return {};
    const std::string dir = Join(configHome, "kamiba");
    MakePath(dir);
    return Join(dir, "KAMIBA.INI");
}

std::string SettingsPathFromEnvironment() {
    // A variable that is set but empty counts as unset.
    if (const char* raw = std::getenv("KAMIBA_INI"); raw != nullptr && *raw != '\0') return raw;
    // The link leads to the real executable, so a start through a symbolic link still finds the
    // program's own folder. If it cannot be resolved, the empty folder name rules out the portable
    // case.
    const std::string self = RealPath("/proc/self/exe");
    return ResolveSettingsPathBytes(self.empty() ? std::string() : FolderOf(self), {}, ConfigHomeBytes());
}

std::string ComparableSettingsPath(const std::string& path) {
    // Links on the file itself go first, since they may lead to another folder. Then only the
    // folder goes through realpath, because the file may not exist yet; if the folder does not
    // exist either, the path stays as it is.
    const std::string file = ResolveFileLinks(Absolute(path));
    const std::string folder = RealPath(FolderOf(file));
    return folder.empty() ? file : Join(folder, NameOf(file));
}

std::string BusNameForSettings(const std::string& comparablePath) {
    const std::string digest = Sha256(comparablePath);
    // The "f" keeps the last element from starting with a digit, which D-Bus forbids in such
    // names.
    std::string name = "org.kamiba.Memos.f";
    for (int i = 0; i < 8; ++i) {
        char hex[3];
        // Without the cast to unsigned char, a byte such as 0xab could be sign-extended and print
        // as ffffffab, cut to "ff" by the buffer.
        std::snprintf(hex, sizeof hex, "%02x",
                      static_cast<unsigned char>(digest[static_cast<std::size_t>(i)]));
        name += hex;
    }
    return name;
}

bool InstanceLockHeld(const std::string& settingsPath) {
    std::string table;
    // /proc files have no size: read them as they come, within a bound.
    Fd fd(::open("/proc/locks", O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    char buffer[65536];
    // The bound is tested before each read, so the table can exceed 8 MiB by less than one buffer.
    while (table.size() < (8u << 20)) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        table.append(buffer, static_cast<std::size_t>(n));
    }
    struct stat st {};
    const std::string lockFile = InstanceLock::LockFileFor(settingsPath);
    // Both files are compared with the same snapshot of the table. lstat takes the lock file's own
    // inode, so a link in its place is not followed.
    if (!lockFile.empty() && ::lstat(lockFile.c_str(), &st) == 0 && LockTableHolds(table, st)) return true;
    return ::stat(ResolveFileLinks(settingsPath).c_str(), &st) == 0 && LockTableHolds(table, st);
}

// The result is 32 raw bytes, not hex text, and may contain zero bytes, so use its size and not a
// C string.
std::string Sha256(const std::string& bytes) {
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string m = bytes;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    // Padding brings the length to a multiple of 64: a 0x80 byte, zeros up to 56 modulo 64, then
    // the bit count in 8 bytes, highest first. 3 bytes of input fill one block (3 + 1 + 52 + 8);
    // 56 bytes no longer fit and need two.
    m += static_cast<char>(0x80);
    while (m.size() % 64 != 56) m += '\0';
    for (int i = 7; i >= 0; --i) m += static_cast<char>((bits >> (i * 8)) & 0xff);
    const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t block = 0; block < m.size(); block += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            // Read as unsigned bytes: a negative char would spread its sign bits over the rest of
            // the word.
            const auto* p = reinterpret_cast<const unsigned char*>(m.data() + block + i * 4);
            w[i] =
                (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        }
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::array<std::uint32_t, 8> v = h;
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
            const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + ch + k[i] + w[i];
            const std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
            const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const std::uint32_t t2 = s0 + maj;
            // Each round moves the eight words one place along; only places 0 and 4 receive newly
            // mixed values.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        // The block's result is added to the running state, so each block depends on those before
        // it.
        for (int i = 0; i < 8; ++i) h[static_cast<std::size_t>(i)] += v[static_cast<std::size_t>(i)];
    }
    std::string out;
    for (std::uint32_t x : h) {
        for (int i = 3; i >= 0; --i) out += static_cast<char>((x >> (i * 8)) & 0xff);
    }
    return out;
}

}  // namespace kamiba
