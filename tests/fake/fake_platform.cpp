/*
 * Records what the program asks of its platform and answers from values the test sets beforehand.
 * Dialogs log their arguments and then take the next queued answer, and background work can be
 * held until the test runs it. Memo windows enter themselves in a list shared with the platform,
 * where WindowOf finds them by slot. Settings are real files in a temporary folder that lives as
 * long as the platform object.
 */
#include "fake/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kamiba {

void FakePainter::Line(int x1, int y1, int x2, int y2, Rgb colour, int penPixels) {
    ops.push_back({Kind::Line, x1, y1, x2, y2, colour, penPixels, {}, {}});
}

void FakePainter::FillBox(int x1, int y1, int x2, int y2, Rgb colour) {
    ops.push_back({Kind::Box, x1, y1, x2, y2, colour, 0, {}, {}});
}

void FakePainter::Text(int x, int y, const std::string& text, const MemoFont& font, Rgb colour) {
    // A text has no second corner, so its start point is stored twice.
    ops.push_back({Kind::Text, x, y, x, y, colour, 0, text, font});
}

// Every character has the same width whatever the font: "aé" is three bytes but two code points,
// so 2 * charWidth. The height is one line even if the text has line breaks.
TwipSize FakePainter::TextSize(const std::string& text, const MemoFont&) {
    // Counts code points: every byte that is not a UTF-8 continuation byte starts one.
    auto chars = std::count_if(text.begin(), text.end(),
                               [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return {static_cast<std::int32_t>(chars) * charWidth, lineHeight};
}

std::vector<FakePainter::Op> FakePainter::OpsOf(Kind kind) const {
    std::vector<Op> out;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
                 [kind](const Op& o) { return o.kind == kind; });
    return out;
}

// The registry holds plain pointers and owns no window; sharing it lets a window outlive the
// platform and still remove itself.
FakeMemoWindow::FakeMemoWindow(int slotIndex, std::shared_ptr<std::vector<FakeMemoWindow*>> registry)
    : slot(slotIndex), registry_(std::move(registry)) {
    registry_->push_back(this);
}

FakeMemoWindow::~FakeMemoWindow() {
    // Without this WindowOf could return a destroyed window.
    std::erase(*registry_, this);
}

void FakeMemoWindow::SetGeometry(const TwipRect& rect) {
    geometry = rect;
    // Tells which of the two geometries was set last; the other keeps its old value.
    placedInPixels = false;
    ++calls;
}

void FakeMemoWindow::SetPixelGeometry(int left, int top, int width, int height) {
    // PixelRect holds edges, not a size: left 10 and width 30 give right 40.
    pixelGeometry = PixelRect{left, top, left + width, top + height};
    placedInPixels = true;
    ++calls;
}

bool FakeMemoWindow::AskPixelGeometry(int left, int top, int width, int height) {
    // With answersMoves off the base class decides, and nothing is recorded here.
    if (!answersMoves) return MemoWindow::AskPixelGeometry(left, top, width, height);
    // Only the wish is noted; pixelGeometry stays as it was.
    askedGeometry = PixelRect{left, top, left + width, top + height};
    ++calls;
    return true;
}

void FakeMemoWindow::ClearCanvas() {
    ++canvasClears;
    // Drops the recorded drawing, so ops holds only what was painted since the last clear.
    canvas.ops.clear();
    ++calls;
}

TwipSize FakeEditor::ClientSize() const {
    // A frame larger than the window gives 0, not a negative size: width 100 with frame 120 is 0.
    return {std::max(0, geometry.width - frameWidth), std::max(0, geometry.height - frameHeight)};
}

FakePlatform::FakePlatform() : windows_(std::make_shared<std::vector<FakeMemoWindow*>>()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kamiba-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern then holds the real, unique name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    tempDir = pattern;
    settingsPath = tempDir + "/KAMIBA.INI";
    // Only the name is set; the folder is not created here.
    stateFolder = tempDir + "/state";
}

FakePlatform::~FakePlatform() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(tempDir, ec);
}

TwipRect FakePlatform::PrimaryScreenRect() const {
    // The single-screen fields count only while screens is empty; otherwise its first entry is the
    // primary one.
    if (screens.empty()) return TwipRect{primaryLeft, primaryTop, screenSize.width, screenSize.height};
    return screens.front();
}

std::vector<TwipRect> FakePlatform::ScreenRects() const {
    if (screens.empty()) return {PrimaryScreenRect()};
    return screens;
}

std::unique_ptr<MemoWindow> FakePlatform::CreateMemoWindow(int slot) {
    // Keeps the order of creation, including windows destroyed since.
    createdSlots.push_back(slot);
    return std::make_unique<FakeMemoWindow>(slot, windows_);
}

void FakePlatform::ShowMoveOutline(const PixelRect& rect) {
    outline = rect;
    outlineLog.emplace_back(rect);
}

void FakePlatform::HideMoveOutline() {
    outline.reset();
    // An empty entry marks a hide, so the log shows shows and hides in order.
    outlineLog.emplace_back(std::nullopt);
}

void FakePlatform::SetMenuState(MenuItem item, const MenuState& state) {
    ++menuStateCalls;
    menuStates[item] = state;
}

std::optional<MenuItem> FakePlatform::PopupMenu(int xPixels, int yPixels) {
    popups.push_back({xPixels, yPixels});
    // A handler takes precedence and leaves the queued answers untouched. The popup is logged
    // before it runs.
    if (onPopup) return onPopup(xPixels, yPixels);
    if (popupAnswers.empty()) return std::nullopt;
    auto answer = popupAnswers.front();
    popupAnswers.pop_front();
    return answer;
}

namespace {
// A queued nullopt and an empty queue give the same result, but only the first uses up an entry.
template <typename T>
std::optional<T> TakeAnswer(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    auto answer = queue.front();
    queue.pop_front();
    return answer;
}
}  // namespace

void FakePlatform::ShowNotice(const std::string& text, const std::string& title) {
    // Notices and message boxes share one list, which keeps their order relative to each other.
    messages.push_back({text, title, false});
}

bool FakePlatform::RunInBackground(std::function<void()> work, std::function<void()> done) {
    // On false neither function has been run or kept.
    if (!holdBackgroundWork) return false;
    backgroundWork.emplace_back(std::move(work), std::move(done));
    return true;
}

bool FakePlatform::RunBackgroundWork() {
    if (backgroundWork.empty()) return false;
    // The job leaves the queue before it runs, so work or done may queue further jobs.
    auto [work, done] = std::move(backgroundWork.front());
    backgroundWork.pop_front();
    work();
    done();
    return true;
}

void FakePlatform::FinishBackgroundWork() {
    ++finishBackgroundCalls;
    // Also runs jobs queued by the jobs themselves, until none is left.
    while (RunBackgroundWork()) {
    }
}

void FakePlatform::MessageBox(const std::string& text, const std::string& title) {
    messages.push_back({text, title});
}

std::optional<std::string> FakePlatform::InputPrompt(const std::string& message, const std::string& title,
                                                     const std::string& defaultText) {
    prompts.push_back({message, title, defaultText});
    return TakeAnswer(inputAnswers);
}

std::optional<FontChoice> FakePlatform::FontDialog(const MemoFont& font, Rgb colour) {
    fontDialogs.emplace_back(font, colour);
    return TakeAnswer(fontAnswers);
}

std::optional<Rgb> FakePlatform::ColorDialog(Rgb colour) {
    colorDialogs.push_back(colour);
    return TakeAnswer(colorAnswers);
}

std::optional<std::string> FakePlatform::FileOpenDialog(const std::string& title, const std::string& filter,
                                                        const std::string& startFile) {
    fileDialogs.push_back({title, filter, startFile});
    return TakeAnswer(fileAnswers);
}

std::optional<TwipSize> FakePlatform::LoadPicture(const std::string& path) {
    // Logged before the lookup, so failed loads show up as well.
    pictureLoads.push_back(path);
    auto it = pictures.find(path);
    if (it == pictures.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> FakePlatform::ReadFileStart(const std::string& path, std::size_t maxBytes) {
    auto it = files.find(path);
    // Contents set by the test win over a file on disk with the same path.
    if (it != files.end()) return it->second.substr(0, maxBytes);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(maxBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(maxBytes));
    // Trims to what was read: a 4-byte file with maxBytes 10 gives 4 bytes.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

void FakePlatform::ReportError(const std::string& line) {
    errorLines.push_back(line);
}

bool FakePlatform::AcquireInstanceLock() {
    ++lockCalls;
    return !anotherInstanceRunning;
}

void FakePlatform::SetTimerEnabled(bool on) {
    timerEnabled = on;
    timerLog.push_back(on);
}

FakeMemoWindow* FakePlatform::WindowOf(int slot) const {
    // Searches from the newest, so a slot created again yields its latest window while an older
    // one still exists.
    for (auto it = windows_->rbegin(); it != windows_->rend(); ++it) {
        if ((*it)->slot == slot) return *it;
    }
    return nullptr;
}

MenuState FakePlatform::MenuOf(MenuItem item) const {
    auto it = menuStates.find(item);
    // An item whose state was never set reads as a default MenuState.
    return it == menuStates.end() ? MenuState{} : it->second;
}

std::optional<std::string> FakePlatform::SettingsBytes() const {
    std::ifstream in(settingsPath, std::ios::binary);
    // No file gives nullopt, while an empty file gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void FakePlatform::WriteSettingsBytes(const std::string& bytes) const {
    // Rewrites the file in place, unlike ReplaceSettingsBehind, which puts a new file under the
    // same name.
    std::ofstream out(settingsPath, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void FakePlatform::ReplaceSettingsBehind(const std::string& bytes) const {
    const std::string temp = settingsPath + ".sync-tmp";
    {
        // The inner block closes the stream, so all bytes are written out before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Both names are in one folder, so the rename swaps the file in one step and a reader never
    // sees half of it.
    std::rename(temp.c_str(), settingsPath.c_str());
}

}  // namespace kamiba
