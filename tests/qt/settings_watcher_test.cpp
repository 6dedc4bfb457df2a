// The settings file replaced behind the program reaches it through the gate, once it has settled.
#include "qt/desktop/settings_watcher.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>

#include "recording_sink.h"

namespace kamiba {
namespace {

// Runs the watcher against a real file in a temporary folder, with a real gate that passes events
// to the recording sink. The members are destroyed in reverse order, so the watcher goes before
// the gate it refers to, and the gate before the sink.
class SettingsWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ini_ = dir_.filePath(QStringLiteral("KAMIBA.INI")).toStdString();
        // The file exists before the watcher starts, so this first write is not a change to be
        // heard.
        Replace("first");
        gate_.SetSink(&sink_);
        watcher_.Start(ini_);
    }

    // A new file renamed over the old one, as a sync engine puts it in place.
    void Replace(const std::string& bytes) {
        // The temporary file lies in the same folder because rename works only within one file
        // system.
        const std::string temp = ini_ + ".tmp";
        QFile f(QString::fromStdString(temp));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        ASSERT_EQ(std::rename(temp.c_str(), ini_.c_str()), 0);
    }

    int Heard() const {
        return static_cast<int>(std::count(sink_.events.begin(), sink_.events.end(), "SettingsFileChanged"));
    }
    bool WaitHeard(int n, int ms = 3000) {
        return QTest::qWaitFor([&] { return Heard() >= n; }, ms);
    }

    QTemporaryDir dir_;
    std::string ini_;
    RecordingSink sink_;
    EventGate gate_;
    SettingsWatcher watcher_{gate_};
};

TEST_F(SettingsWatcherTest, EachReplacementIsHeardOnceItSettles) {
    QElapsedTimer clock;
    clock.start();
    Replace("second");
    Replace("third");
    ASSERT_TRUE(WaitHeard(1));
    // The clock started before the first replacement; the 50 ms are slack for a timer that fires a
    // little early.
    EXPECT_GE(clock.elapsed(), SettingsWatcher::kSettleMs - 50);
    QTest::qWait(SettingsWatcher::kSettleMs * 2);
    EXPECT_EQ(Heard(), 1) << "two quick replacements are one change";
    // The renamed-over file is watched again.
    Replace("fourth");
    EXPECT_TRUE(WaitHeard(2));
}

TEST_F(SettingsWatcherTest, AChangeWaitsWhileAModalThingIsOpen) {
    {
        EventGate::ModalScope modal(gate_);
        Replace("second");
        // Three settling times are ample for a report to slip through if the gate did not hold it
        // back.
        QTest::qWait(SettingsWatcher::kSettleMs * 3);
        EXPECT_EQ(Heard(), 0);
        EXPECT_TRUE(watcher_.Pending());
    }
    EXPECT_TRUE(WaitHeard(1, SettingsWatcher::kRetryMs * 4));
    EXPECT_FALSE(watcher_.Pending());
}

TEST_F(SettingsWatcherTest, AChangeTheProgramCannotTakeYetIsOfferedAgain) {
    sink_.settingsAnswer = false;
    Replace("second");
    ASSERT_TRUE(WaitHeard(2));
    EXPECT_TRUE(watcher_.Pending());
    sink_.settingsAnswer = true;
    // Taken after the answer has changed and with no events run in between, so the next offer is
    // the first one accepted and must be the last.
    const int before = Heard();
    ASSERT_TRUE(WaitHeard(before + 1));
    EXPECT_FALSE(watcher_.Pending());
    QTest::qWait(SettingsWatcher::kRetryMs * 3);
    EXPECT_EQ(Heard(), before + 1);
}

}  // namespace
}  // namespace kamiba
