/*
 * Hands the command line to Kelpra::Run and exits with its result.
 */
#include "importer/KelpraStartup.h"

int main(int argc, char *argv[]) { return Kelpra::Run(argc, argv); }
