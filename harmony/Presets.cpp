#include "Presets.h"

namespace Presets
{
const Shape& shape (ShapeId) { static const Shape s { "", { 0, 4, 7 } }; return s; }
Preset makePreset (const char* name, const std::array<Entry, NUM_SLOTS>&) { return { name, {} }; }
const std::vector<Bank>& getFactoryBanks() { static const std::vector<Bank> banks; return banks; }
} // namespace Presets
