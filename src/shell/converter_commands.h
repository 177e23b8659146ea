// The conversions the dialog's six buttons run, behind an interface so that the dialog can be
// driven with stand-in conversions.
#pragma once

#include <string>
#include <string_view>

#include "model/report_text.h"

/// One operation per conversion; each replaces the whole report text and returns only after its
/// work is finished.
class ConverterCommands {
  public:
    virtual ~ConverterCommands() = default;
    /// A KOLT map file, given as its directory (with its trailing separator) and its name.
    virtual void kolt_map(std::string_view directory, std::string_view file_name,
                          ReportText& report) = 0;
    /// A KOLT scenario file into a scenario document, or with map_only into its map document.
    virtual void kolt_scenario(std::string_view directory, std::string_view file_name,
                               ReportText& report, bool map_only) = 0;
    /// A VARN map file, given as one full path.
    virtual void varn_map(const std::string& path, ReportText& report) = 0;
    /// A VARN scenario file into a scenario document, or with map_only into its map document.
    virtual void varn_scenario(const std::string& path, ReportText& report, bool map_only) = 0;
};
