/*
 * Builds the scripts that watch one card arrive and judges the summary they yield. The probe keeps
 * its findings in window.arrivalProbe, where the done and summary scripts read them, so it has to
 * be installed first and the summary read once done is true.
 */
#include "SmokeArrivalProbe.h"

namespace brindlet {

std::string arrivalProbeScript(const std::string& idJSON) {
  // Sampling repeats every frame until the card exists, and its clock starts at the frame that
  // finds it, so the probe can be installed before the card. Opacity is recorded after 900 ms,
  // past the entry animation, and the probe ends at 2050 ms.
  return "window.arrivalProbe={id:" + idJSON +
         ",starts:[],opacity:[],started:null,done:false,reduced:false};"
         "(()=>{const p=window.arrivalProbe;"
         "const card=()=>document.querySelector('[data-arm='+JSON.stringify(p.id)+'] > div');"
         "window.arrivalListener=e=>{if(e.target===card())p.starts.push(e.animationName)};"
         "document.addEventListener('animationstart',window.arrivalListener);"
         "const sample=()=>{const el=card();if(!el){requestAnimationFrame(sample);return}"
         "const now=performance.now();const style=getComputedStyle(el);"
         "if(p.started===null){p.started=now;p.reduced=style.animationName==='none'}"
         "const elapsed=now-p.started;"
         "if(elapsed>900)p.opacity.push(Number(style.opacity));"
         "if(elapsed>=2050){p.done=true;"
         "p.freshExpired=style.getPropertyValue('--drop-distance').trim()!=='-64px';"
         "document.removeEventListener('animationstart',window.arrivalListener);return}"
         "requestAnimationFrame(sample)};"
         "requestAnimationFrame(sample)})();true";
}

const char* const kArrivalProbeDoneScript = "window.arrivalProbe.done";

const char* const kArrivalSummaryScript =
    "(()=>{const p=window.arrivalProbe||{};const o=p.opacity||[];"
    "return {done:p.done,starts:p.starts||[],samples:o.length,minOpacity:Math.min(1,...o),"
    "reduced:p.reduced,freshExpired:p.freshExpired===true}})()";

namespace {

// An absent key or a value of another type counts as false.
bool isTrue(const nlohmann::json& summary, const char* key) {
  const auto found = summary.find(key);
  return found != summary.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

bool arrivalPassed(const nlohmann::json& summary) {
  if (!summary.is_object()) {
    return false;
  }
  const auto starts = summary.value("starts", nlohmann::json::array());
  const std::size_t animations = starts.is_array() ? starts.size() : 0;
  const bool animatedRight = isTrue(summary, "reduced") ? animations == 0 : animations == 1;
  const auto samples = summary.value("samples", nlohmann::json());
  // At least one sample is required because minOpacity is 1 without any, which would pass as
  // opaque. The second comparison demands a whole number: 12 passes, 12.5 does not.
  const bool sampled = samples.is_number() && samples.get<double>() > 0 &&
                       samples.get<double>() == static_cast<double>(samples.get<long long>());
  const auto minOpacity = summary.value("minOpacity", nlohmann::json());
  const bool opaque = minOpacity.is_number() && minOpacity.get<double>() > 0.99;
  return isTrue(summary, "done") && animatedRight && sampled && opaque &&
         isTrue(summary, "freshExpired");
}

}  // namespace brindlet
