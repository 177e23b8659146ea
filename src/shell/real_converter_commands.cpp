// The dialog's conversions as the KOLT and VARN commands carry them out.
#include "shell/real_converter_commands.h"

#include "kolt/kolt_commands.h"
#include "varn/varn_commands.h"

void RealConverterCommands::kolt_map(std::string_view directory, std::string_view file_name,
                                     ReportText& report) {
    convert_kolt_map(directory, file_name, report);
}

void RealConverterCommands::kolt_scenario(std::string_view directory, std::string_view file_name,
                                          ReportText& report, bool map_only) {
    convert_kolt_scenario(directory, file_name, report, map_only);
}

void RealConverterCommands::varn_map(const std::string& path, ReportText& report) {
    convert_varn_map(path, report, sink_);
}

void RealConverterCommands::varn_scenario(const std::string& path, ReportText& report,
                                          bool map_only) {
    convert_varn_scenario(path, report, map_only, sink_);
}
