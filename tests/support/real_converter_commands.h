// The dialog's conversions as the KOLT and VARN conversions carry them out.
#pragma once

#include "dialog/converter_commands.h"
#include "dialog/map_window.h"
#include "varn/message_sink.h"

namespace test_support {

/// The dialogs' conversions as the product carries them out, for the Qt and the Windows dialogs'
/// tests: each conversion with the product's settings; the VARN reader's messages go to the sink.
class RealConverterCommands : public ConverterCommands {
  public:
    explicit RealConverterCommands(MessageSink& sink) : sink_(sink) {}

    ConversionOutcome convert(Conversion conversion, const std::string& path,
                              ReportText& report) override {
        return convert_showing_map(conversion, path, report, sink_, map_view_);
    }
    /// Shows the map of each conversion that succeeds in view from now on; null for none.
    void show_maps_in(MapView* view) { map_view_ = view; }

  private:
    MessageSink& sink_;
    MapView* map_view_ = nullptr;
};

}  // namespace test_support
