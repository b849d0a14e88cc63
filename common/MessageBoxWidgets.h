#pragma once

namespace MessageBox {
// Makes Show() display the platform's standard message boxes.
void InstallDialogs();
} // namespace MessageBox
