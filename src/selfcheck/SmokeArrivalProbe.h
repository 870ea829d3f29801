#pragma once

// The page-side probe of a note's arrival: it watches the new card's animations and samples its
// opacity every frame until its fresh marker should have expired, and a summary of what it saw.

#include <string>

#include <nlohmann/json.hpp>

namespace brindlet {

// `idJSON` is the note's id as a JSON string, quotes included.
std::string arrivalProbeScript(const std::string& idJSON);
// True once the probe has finished.
extern const char* const kArrivalProbeDoneScript;
// An object: done, starts (the animation names), samples, minOpacity (1 without samples),
// reduced and freshExpired.
extern const char* const kArrivalSummaryScript;

// One animation, or none when the page honours reduced motion; opaque at every sample after
// 900 ms; finished, with the fresh marker gone.
bool arrivalPassed(const nlohmann::json& summary);

}  // namespace brindlet
