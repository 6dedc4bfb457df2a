// One instance per settings file, however the file is named and whatever the environment says.
#include "qt/desktop/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "qt/desktop/startup.h"
#include "store/settings_file.h"

namespace kamiba {
namespace {

namespace fs = std::filesystem;

class QtInstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        ini_ = root_ + "/KAMIBA.INI";
    }
    static void Touch(const std::string& path) { std::ofstream(path) << "\"0000000000\"\r\n"; }

    QTemporaryDir dir_;
    std::string root_;
    std::string ini_;
};

TEST_F(QtInstanceLockTest, ASecondInstanceIsRefusedUntilTheFirstEnds) {
    auto first = std::make_unique<InstanceLock>(ini_);
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->Held());
    // Nothing beside the settings file, where a sync engine would copy it.
    const std::string lockPath = InstanceLock::LockFileFor(ini_);
    EXPECT_EQ(fs::path(lockPath).parent_path(), fs::path(InstanceLock::LockFolder()));
    EXPECT_TRUE(fs::is_empty(root_));
    InstanceLock second(ini_);
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.Held());
    // Another settings file is another instance.
    InstanceLock other(root_ + "/OTHER.INI");
    EXPECT_TRUE(other.Acquire());
    first.reset();
    EXPECT_TRUE(second.Acquire());
}

TEST_F(QtInstanceLockTest, ALockLeftByACrashedInstanceIsTakenOver) {
    Touch(ini_);
    QProcess crashed;
    crashed.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--hold-lock"), QString::fromStdString(ini_)});
    ASSERT_TRUE(crashed.waitForFinished(10000));
    EXPECT_EQ(crashed.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(fs::exists(InstanceLock::LockFileFor(ini_)));
    InstanceLock lock(ini_);
    EXPECT_TRUE(lock.Acquire());
    EXPECT_TRUE(lock.Held());
}

// Each way a second copy once found its own lock for the same file.
TEST_F(QtInstanceLockTest, TheLockIsTheFileWhateverTheEnvironmentAndSpelling) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& root)> secondPath;  // the same file, named otherwise
        std::function<void()> changeEnvironment;
        bool fileExists;
    };
    const Case cases[] = {
        {"runtime folder set, then unset", [](const std::string& r) { return r + "/KAMIBA.INI"; },
         [] { ::unsetenv("XDG_RUNTIME_DIR"); }, true},
        {"user name set, then unset", [](const std::string& r) { return r + "/KAMIBA.INI"; },
         [] {
             ::unsetenv("USER");
             ::unsetenv("LOGNAME");
         },
         true},
        {"a linked folder before the file exists",
         [](const std::string& r) {
             fs::create_directory_symlink(r, r + "-link");
             return r + "-link/KAMIBA.INI";
         },
         nullptr, false},
        {"two hard-linked names",
         [](const std::string& r) {
             fs::create_hard_link(r + "/KAMIBA.INI", r + "/SECOND.INI");
             return r + "/SECOND.INI";
         },
         nullptr, true},
        {"a path with dots and doubled slashes", [](const std::string& r) { return r + "//./KAMIBA.INI"; },
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        const std::string ini = root + "/KAMIBA.INI";
        if (c.fileExists) Touch(ini);
        const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
        const std::string savedRuntime = oldRuntime != nullptr ? oldRuntime : "";
        const char* oldUser = std::getenv("USER");
        const std::string savedUser = oldUser != nullptr ? oldUser : "";
        ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        ::setenv("USER", "someone", 1);

        InstanceLock first(ini);
        ASSERT_TRUE(first.Acquire());
        if (c.changeEnvironment) c.changeEnvironment();
        InstanceLock second(c.secondPath(root));
        EXPECT_FALSE(second.Acquire());

        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        if (savedRuntime.empty()) ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("USER", savedUser.c_str(), 1);
        if (savedUser.empty()) ::unsetenv("USER");
        std::error_code ec;
        fs::remove(root + "-link", ec);
    }
}

// Another user can neither switch the lock off nor block every start with a file of their own.
TEST_F(QtInstanceLockTest, ALockFileOfAnotherUserOrALinkIsNotTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    const std::string lockPath = InstanceLock::LockFileFor(ini_);
    Touch(lockPath);
    ASSERT_EQ(::chown(lockPath.c_str(), 65534, 65534), 0);
    // That user holds it.
    const int held = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    {
        InstanceLock lock(ini_);
        EXPECT_TRUE(lock.Acquire());
        EXPECT_TRUE(lock.Held()) << "a file of its own in place of the stranger's";
    }
    ::close(held);

    // A planted link is not followed either.
    fs::remove(lockPath);
    const std::string elsewhere = root_ + "/elsewhere";
    Touch(elsewhere);
    fs::create_symlink(elsewhere, lockPath);
    InstanceLock viaLink(root_ + "/./KAMIBA.INI");
    EXPECT_TRUE(viaLink.Acquire());
    EXPECT_FALSE(fs::is_symlink(lockPath)) << "the link is replaced";
    const int probe = ::open(elsewhere.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
}

// The lock's folder is the user's alone: no one else can plant or hold a lock there.
TEST_F(QtInstanceLockTest, TheLockFolderIsPrivate) {
    const std::string folder = InstanceLock::LockFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// A lock file planted beside the settings file (where older versions kept theirs), by another user
// where the folder lets them, counts for nothing; and a second start stays refused after the first
// has saved, which puts a new file in place of the one whose lock it took.
TEST_F(QtInstanceLockTest, APlantedLockBesideTheFileLetsNoSecondInstanceIn) {
    Touch(ini_);
    const std::string planted = ini_ + ".lock";
    std::ofstream(planted).close();
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }
    InstanceLock first(ini_);
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.Held());
    ASSERT_TRUE(WriteFileAtomically(ini_, "\"0000000000\",1,1,1,1,1,1,\"a\",\"\",9,0,0,0,0,\"\"\r\n"));
    InstanceLock second(ini_);
    EXPECT_FALSE(second.Acquire());
    InstanceLock third(root_ + "/../" + fs::path(root_).filename().string() + "/KAMIBA.INI");
    EXPECT_FALSE(third.Acquire());
}

// A start as root on a user's memos and the user's own start share one lock, whichever comes first.
TEST_F(QtInstanceLockTest, RootAndTheOwnerOfTheFolderShareOneLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act for another user";
    constexpr uid_t kUser = 65534;
    ASSERT_EQ(::chown(root_.c_str(), kUser, kUser), 0);
    Touch(ini_);
    ASSERT_EQ(::chown(ini_.c_str(), kUser, kUser), 0);
    auto tryAsUser = [&] {
        QProcess user;
        user.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--try-lock-as"), QString::number(kUser), QString::fromStdString(ini_)});
        EXPECT_TRUE(user.waitForFinished(10000));
        return user.exitCode();
    };
    {
        InstanceLock asRoot(ini_);
        ASSERT_TRUE(asRoot.Acquire());
        EXPECT_TRUE(asRoot.Held());
        uid_t owner = 0;
        InstanceLock::LockFileFor(ini_, &owner);
        EXPECT_EQ(owner, kUser);
        // A save puts a new file in place: the lock on the old one no longer counts.
        ASSERT_TRUE(WriteFileAtomically(ini_, "\"0000000000\",1,1,1,1,1,1,\"b\",\"\",9,0,0,0,0,\"\"\r\n"));
        EXPECT_EQ(tryAsUser(), 1) << "the user's start is refused while root's runs";
    }
    EXPECT_EQ(tryAsUser(), 0) << "and takes the lock once it ends";
}

// A settings path is the bytes the environment gave, also when they are no UTF-8.
TEST(QtSettingsPathTest, KamibaIniIsTakenAsItsBytes) {
    const char* old = std::getenv("KAMIBA_INI");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("KAMIBA_INI", "/tmp/caf\xE9.ini", 1);
    EXPECT_EQ(SettingsPathFromEnvironment(), "/tmp/caf\xE9.ini");
    ::setenv("KAMIBA_INI", saved.c_str(), 1);
    if (saved.empty()) ::unsetenv("KAMIBA_INI");
}

}  // namespace
}  // namespace kamiba
