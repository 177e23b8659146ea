// The dialog's conversions as the KOLT and VARN conversions carry them out.
#include "shell/real_converter_commands.h"

#include "shell/reader_boxes.h"

ConversionStatus RealConverterCommands::convert(Conversion conversion, const std::string& path,
                                                ReportText& report, std::string& note) {
    return convert_noting_mask(conversion, path, report, sink_, note);
}
