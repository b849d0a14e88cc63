#pragma once

namespace MessageBox {
// Makes show() display the platform's standard message boxes.
void installDialogs();
} // namespace MessageBox
