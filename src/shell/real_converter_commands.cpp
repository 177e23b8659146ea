// The dialog's conversions as the KOLT and VARN conversions carry them out.
#include "shell/real_converter_commands.h"

#include "commands/convert.h"

ConversionOutcome RealConverterCommands::convert(Conversion conversion, const std::string& path,
                                                 ReportText& report) {
    return convert_showing_map(conversion, path, report, sink_, map_view_);
}
