// The conversions the dialog's six buttons run, behind an interface so that the dialog can be
// driven with stand-in conversions.
#pragma once

#include <string>

#include "model/conversion.h"
#include "model/report_text.h"

class ConverterCommands {
  public:
    virtual ~ConverterCommands() = default;
    /// Converts the file at path (the chosen directory and file name, joined once); replaces the
    /// whole report text and returns only after its work is finished. note receives the line the
    /// dialog shows after the report (the scramble mask found from a VARN file's check values),
    /// or is left empty.
    virtual ConversionStatus convert(Conversion conversion, const std::string& path,
                                     ReportText& report, std::string& note) = 0;
    /// The same, for a caller that shows no note.
    ConversionStatus convert(Conversion conversion, const std::string& path, ReportText& report) {
        std::string note;
        return convert(conversion, path, report, note);
    }
};
