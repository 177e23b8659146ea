// The six conversions by name, for the tests' tables of cases.
#pragma once

#include "model/conversion.h"

inline constexpr Conversion kKoltMap{SourceFormat::kolt, Document::map};
inline constexpr Conversion kKoltScenario{SourceFormat::kolt, Document::scenario};
inline constexpr Conversion kKoltMapFromScenario{SourceFormat::kolt, Document::map_from_scenario};
inline constexpr Conversion kVarnMap{SourceFormat::varn, Document::map};
inline constexpr Conversion kVarnScenario{SourceFormat::varn, Document::scenario};
inline constexpr Conversion kVarnMapFromScenario{SourceFormat::varn, Document::map_from_scenario};
