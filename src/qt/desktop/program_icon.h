#pragma once

#include <QIcon>

namespace kamiba {

// The program's icon: a yellow memo with a folded corner and a few lines of text, drawn at run time.
QIcon ProgramIcon();

}  // namespace kamiba
