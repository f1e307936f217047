#pragma once

#include <string>

namespace corvalune {

// Everything the page needs to know about the synthesizer in one compact JSON
// object: version, build, the parameter list, the slicer patterns, previews of
// the 41 waves, the pattern names, the FM algorithms and the 283 factory
// presets. Rebuilt on every call (about half a megabyte); main thread only.
std::string metaJson();

}  // namespace corvalune
