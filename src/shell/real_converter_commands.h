// The dialog's conversions as the KOLT and VARN commands carry them out.
#pragma once

#include "shell/converter_commands.h"
#include "varn/message_sink.h"

/// Calls convert_kolt_map, convert_kolt_scenario, convert_varn_map and convert_varn_scenario;
/// the VARN reader's messages go to the sink.
class RealConverterCommands : public ConverterCommands {
  public:
    explicit RealConverterCommands(MessageSink& sink) : sink_(sink) {}

    void kolt_map(std::string_view directory, std::string_view file_name,
                  ReportText& report) override;
    void kolt_scenario(std::string_view directory, std::string_view file_name, ReportText& report,
                       bool map_only) override;
    void varn_map(const std::string& path, ReportText& report) override;
    void varn_scenario(const std::string& path, ReportText& report, bool map_only) override;

  private:
    MessageSink& sink_;
};
