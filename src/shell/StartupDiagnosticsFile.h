#pragma once

// Writes the start-up diagnostics file the command line asks for.

#include <optional>
#include <string>

namespace brindlet {

class StatusItem;

// Nothing without a path. A file that cannot be written gets one "Brindlet diagnostics: " line
// on standard error; the application goes on either way.
void writeStartupDiagnosticsFile(const std::optional<std::string>& path, const StatusItem* status);

}  // namespace brindlet
