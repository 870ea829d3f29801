#pragma once

#include <ctime>
#include <string>

// File-name timestamps in the local time zone, 24-hour clock.
namespace brindlet {

// "HHmmss", e.g. "093015".
std::string formatTimeOfDay(std::time_t time);
// "yyyyMMdd-HHmmss", e.g. "20240131-093015".
std::string formatDateAndTime(std::time_t time);

}  // namespace brindlet
