#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/handlers.h"
#include "common/cp932.h"
#include "fake/fake_platform.h"
#include "model/program.h"

// A test fixture: a fresh FakePlatform (9600 x 7200-twip screen, 15 twips per pixel, fixed clock,
// settings file in its own temporary folder) and a Program on it that has not started yet.
namespace kamiba {

class ProgramFixture : public ::testing::Test {
public:
    // One record of the settings file with the usual defaults, for tests that only care about some fields.
    static std::string Record(const std::string& text, int left = 1000, int top = 1000, int width = 3000,
                              int height = 1500, const std::string& options = "0000000000",
                              const std::string& picture = "") {
        return "\"" + options + "\"," + std::to_string(top) + "," + std::to_string(left) + "," +
               std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(width - 90) + "," +
               std::to_string(height - 90) + ",\"" + text + "\",\"IPAGothic\",9,0,0,8454143,0,\"" + picture +
               "\"\r\n";
    }

protected:
    ProgramFixture() : program(std::make_unique<Program>(platform)) {}

    // Writes the settings file from UTF-8 text (CP932 on disk; "\r\n" as the file has it).
    void WriteSettings(const std::string& utf8) { platform.WriteSettingsBytes(EncodeCp932(utf8).bytes); }

    // The settings file as UTF-8 text, "" when it does not exist.
    std::string Settings() const {
        auto bytes = platform.SettingsBytes();
        return bytes ? DecodeCp932(*bytes) : std::string{};
    }

    // Runs the start-up with this command line; false when the program ended during it.
    bool Start(const std::string& commandLine = "") { return StartUp(*program, commandLine); }

    // The settings file replaced behind the program (as a sync engine does), then the watcher fires.
    bool ChangeBehind(const std::string& utf8) {
        platform.ReplaceSettingsBehind(EncodeCp932(utf8).bytes);
        return OnSettingsFileChanged(*program);
    }

    Memo& MemoAt(int slot) { return program->Memos.at(static_cast<std::size_t>(slot)); }
    FakeMemoWindow* Window(int slot) { return platform.WindowOf(slot); }

    FakePlatform platform;
    std::unique_ptr<Program> program;
};

}  // namespace kamiba
