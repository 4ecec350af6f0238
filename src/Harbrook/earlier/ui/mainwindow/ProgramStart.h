#pragma once
// The earlier program's start: the framework, the main window, the event
// loop and the shut-down, in that order.

#include <QSize>

// The window's first size on a screen whose available area is available:
// that area, with a minimum size 5 pixels smaller each way, when it is under
// 800 pixels in either direction; 1280 x 800 otherwise (no minimum).
struct StartSize {
    QSize size;
    QSize minimum;      // empty when none is set
};
StartSize startSizeFor(const QSize& available);

// Hands the command line, "setup.xml" and "Quayhold" to the application
// framework, sets the display name and ends with 0 when the framework will
// not start (another copy runs). A database that is missing or cannot be
// read (damaged anywhere in the file) ends the start with 1 and one warning
// that names it, before the window is made and with nothing written.
// Otherwise builds the main window, sizes and shows it, runs the event loop,
// releases the framework, destroys the window and then the application, and
// returns the event loop's result: nothing of Qt is left for the program's
// exit.
int runEarlierProgram(int& argc, char** argv);
