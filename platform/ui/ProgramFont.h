#pragma once
// The program's own font. Every window, grid and report was laid out for a small
// 8-point sans-serif at 96 dots per inch (11 pixels high); the desktop's default
// font is larger and would cut their texts.
#include <QFont>

// The 8-point sans-serif, sized so that it is 11 pixels high whatever the screen's
// logical resolution (a point grows with the resolution; the layouts do not).
QFont ProgramFont();

// Makes ProgramFont the application's font; call it once the application object
// exists and before any window is created.
void UseProgramFont();
