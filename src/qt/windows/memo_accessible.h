#pragma once

namespace kamiba {

// Makes memo windows readable by screen readers: each memo is a note named by the first line of its
// shown text, whose whole text reads through the text interface. Installed once, before the first
// memo is made; nothing is built until an assistive technology asks.
void InstallMemoAccessibility();

}  // namespace kamiba
