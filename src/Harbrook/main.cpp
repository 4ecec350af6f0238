// The program Harbrook: the framework, the main window, the upgrade check,
// the event loop and the shut-down, in that order (mainwindow/ProgramStart).
#include "mainwindow/ProgramStart.h"

int main(int argc, char* argv[])
{
    return runProgram(argc, argv);
}
