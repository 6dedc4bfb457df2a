/*
 * Passes each window event on to the core's free handler functions, adding the program the object
 * was made for. The class keeps no state but that reference, so the program must outlive it. It
 * neither checks slots nor guards against one handler running inside another: that is the work of
 * EventGate, so events should reach the sink through the gate.
 */
#include "qt/events/event_sink.h"

#include "app/handlers.h"

namespace kamiba {

void ProgramEvents::MenuCommand(MenuItem item) {
    OnMenuCommand(program_, item);
}

void ProgramEvents::LabelMouseDown(int slot, MouseButton button, int shift, int x, int y) {
    OnLabelMouseDown(program_, slot, button, shift, x, y);
}

void ProgramEvents::LabelMouseMove(int slot, int buttons, int shift, int x, int y) {
    OnLabelMouseMove(program_, slot, buttons, shift, x, y);
}

void ProgramEvents::LabelMouseUp(int slot, MouseButton button, int shift, int x, int y) {
    OnLabelMouseUp(program_, slot, button, shift, x, y);
}

void ProgramEvents::LabelDoubleClick(int slot) {
    OnLabelDoubleClick(program_, slot);
}

void ProgramEvents::BandMouseDown(int slot, MouseButton button, int shift, int x, int y) {
    OnBandMouseDown(program_, slot, button, shift, x, y);
}

void ProgramEvents::BandMouseMove(int slot, int buttons, int shift, int x, int y) {
    OnBandMouseMove(program_, slot, buttons, shift, x, y);
}

void ProgramEvents::BandMouseUp(int slot, MouseButton button, int shift, int x, int y) {
    OnBandMouseUp(program_, slot, button, shift, x, y);
}

void ProgramEvents::MemoPaint(int slot, MemoPainter& painter) {
    OnMemoPaint(program_, slot, painter);
}

void ProgramEvents::FilesDropped(int slot, const std::vector<std::string>& paths) {
    OnFilesDropped(program_, slot, paths);
}

void ProgramEvents::Tick() {
    OnTick(program_);
}
// The base class gives this event an empty body, as it does FileBatch and MemoMoveAnswered, so a
// sink without the override would drop it silently.
void ProgramEvents::StartUpBatch() {
    OnStartUpBatch(program_);
}
void ProgramEvents::FileBatch() {
    OnFileBatch(program_);
}
void ProgramEvents::MemoMoveAnswered(int slot, PixelPoint asked, bool wentThere) {
    OnMemoMoveAnswered(program_, slot, asked, wentThere);
}
void ProgramEvents::EditorActivated() {
    OnEditorActivated(program_);
}
void ProgramEvents::EditorDeactivated() {
    OnEditorDeactivated(program_);
}
void ProgramEvents::EditorResized() {
    OnEditorResized(program_);
}
void ProgramEvents::EditorClosed(bool systemShutdown) {
    OnEditorClosed(program_, systemShutdown);
}

// The handler's answer must go back to the caller, since false asks for the same notice again
// soon.
bool ProgramEvents::SettingsFileChanged() {
    return OnSettingsFileChanged(program_);
}

}  // namespace kamiba
