/*
 * Passes the command line and self-checks to runApplication, returning its result.
 */
#include "ApplicationMain.h"
#include "CommandLineSelfCheck.h"

int main(int argc, char** argv) {
  brindlet::CommandLineSelfCheck selfChecks;
  return brindlet::runApplication(argc, argv, selfChecks);
}
