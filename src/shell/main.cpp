/*
 * Starts the program: runApplication gets the arguments, and its result becomes the exit status.
 */
#include "ApplicationMain.h"

int main(int argc, char** argv) {
  return brindlet::runApplication(argc, argv);
}
