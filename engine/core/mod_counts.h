#pragma once

namespace corvalune {

// How many modulation slots and macro links the engine carries.
inline constexpr int kModSlotCount = 14;
inline constexpr int kMacroCount = 8;
inline constexpr int kMacroLinkCount = 16;

}  // namespace corvalune
