// The earlier build of the program.
#include "mainwindow/ProgramStart.h"

int main(int argc, char* argv[])
{
    return runEarlierProgram(argc, argv);
}
