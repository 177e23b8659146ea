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
    /// whole report text and returns only after its work is finished. The outcome tells what the
    /// dialog shows after the report: the reason of a failure, the scramble mask found from a
    /// VARN file's check values, the number of consistency warnings.
    virtual ConversionOutcome convert(Conversion conversion, const std::string& path,
                                      ReportText& report) = 0;
};
