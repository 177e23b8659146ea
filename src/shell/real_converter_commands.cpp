// The dialog's conversions as the KOLT and VARN conversions carry them out.
#include "shell/real_converter_commands.h"

#include "commands/convert.h"

ConversionStatus RealConverterCommands::convert(Conversion conversion, const std::string& path,
                                                ReportText& report) {
    return ::convert(conversion, path, report, sink_);
}
