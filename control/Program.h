#pragma once

// Program start: creates the seven windows in their order and shows the main window.
// DestroyProgram() frees them in reverse order (settings are saved on the way).
void CreateProgram();
void DestroyProgram();
