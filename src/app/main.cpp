/*
 * Passes the arguments to RunVobix, whose result becomes the exit code.
 */
#include "mainwindow/VobixRun.h"

int main(int argc, char *argv[]) { return RunVobix(argc, argv); }
