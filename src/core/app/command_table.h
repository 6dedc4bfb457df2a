#pragma once

#include <optional>
#include <span>

#include "model/program.h"

// The one table of menu commands: every click on the editor's menu bar and every choice in the
// memo pop-up menu goes through it to its handler.
namespace kamiba {

struct CommandRow {
    MenuItem item;
    void (*handler)(Program&);
    // Whether the dispatcher ends the drag (DragState back to Idle) after the handler: every pop-up
    // command does, except もどす and the quit items; of the editor's commands, those that close or
    // open the editor and the macro templates. Handlers never change DragState themselves.
    bool endsDrag;
};

// Every row, in menu order within each feature.
std::span<const CommandRow> CommandTable();

// The row of a menu item, or none (headings, submenus, separators, commands not built yet).
std::optional<CommandRow> CommandRowOf(MenuItem item);

}  // namespace kamiba
