// The converter dialog as data, with no windowing system's type: its caption and greeting, its
// controls in template order with their places in dialog units, and what each of its six
// buttons asks the file chooser and which conversion it runs. Every realisation of the dialog
// builds itself from these tables.
#pragma once

#include <array>
#include <string_view>

#include "dialog/file_chooser.h"
#include "model/conversion.h"

/// Command and control ids of the dialog.
enum DialogId : int {
    ID_OK = 1,      // the Enter key
    ID_CANCEL = 2,  // the Escape key and the close box
    ID_REPORT_BOX = 1001,
    ID_KOLT_MAP = 1002,
    ID_KOLT_SCENARIO = 1003,
    ID_VARN_MAP = 1004,
    ID_VARN_SCENARIO = 1005,
    ID_KOLT_MAP_FROM_SCENARIO = 1006,
    ID_VARN_MAP_FROM_SCENARIO = 1007,
};

inline constexpr std::string_view kDialogCaption = "YORL Map/Scenario Converter";
inline constexpr std::string_view kGreeting =
    "Map/Scn Converter Nov 14 2017\r\n\r\nDestination File will be placed in the same "
    "directory\r\nas the source.";

/// The dialog's size in dialog units.
inline constexpr int kDialogWidthUnits = 347;
inline constexpr int kDialogHeightUnits = 269;

/// A place on the dialog in dialog units.
struct DialogRect {
    int x;
    int y;
    int width;
    int height;
};

/// One control of the dialog, in the order of its template; the report box has no text.
struct DialogControl {
    int id;
    std::string_view text;
    DialogRect units;
};

inline constexpr std::array<DialogControl, 7> kDialogControls = {{
    {ID_KOLT_MAP, "Convert KOLT Map...", {10, 190, 86, 28}},
    {ID_REPORT_BOX, "", {5, 4, 337, 178}},
    {ID_KOLT_SCENARIO, "Convert KOLT Scn...", {118, 190, 86, 28}},
    {ID_VARN_MAP, "Convert VARN Map...", {10, 228, 87, 28}},
    {ID_VARN_SCENARIO, "Convert VARN Scenario", {117, 228, 86, 28}},
    {ID_KOLT_MAP_FROM_SCENARIO, "Convert KOLT Map From Scn...", {223, 190, 115, 28}},
    {ID_VARN_MAP_FROM_SCENARIO, "Convert VARN Map From Scn...", {222, 227, 116, 28}},
}};

/// What one button does: the chooser's texts, the conversion it runs on the chosen file, and
/// whether the dialog's caption then shows the chosen file's name (the KOLT buttons do; the
/// VARN buttons leave the caption as it is).
struct DialogCommand {
    int id;
    std::string_view title;
    FileFilter filter;
    std::string_view default_extension;
    Conversion conversion;
    bool caption_shows_file;
};

inline constexpr std::array<DialogCommand, 6> kDialogCommands = {{
    {ID_KOLT_MAP,
     "Enter KOLT Map File Name",
     {"KOLT Map(*.kol)", "*.kol"},
     "kol",
     {SourceFormat::kolt, Document::map},
     true},
    {ID_KOLT_SCENARIO,
     "Enter KOLT Scenario File Name",
     {"KOLT Scenario(*.kos)", "*.kos"},
     "kos",
     {SourceFormat::kolt, Document::scenario},
     true},
    {ID_VARN_MAP,
     "Enter VARN Map File Name",
     {"VARN Map File (*.map)", "*.map"},
     "map",
     {SourceFormat::varn, Document::map},
     false},
    {ID_VARN_SCENARIO,
     "Enter VARN Scenario File Name",
     {"VARN Scenario File (*.scn)", "*.scn"},
     "scn",
     {SourceFormat::varn, Document::scenario},
     false},
    {ID_KOLT_MAP_FROM_SCENARIO,
     "Enter KOLT Scenario File Name for the map",
     {"KOLT Scenario(*.kos)", "*.kos"},
     "kos",
     {SourceFormat::kolt, Document::map_from_scenario},
     true},
    {ID_VARN_MAP_FROM_SCENARIO,
     "Enter VARN Scenario File Name for the map",
     {"VARN Scenario File (*.scn)", "*.scn"},
     "scn",
     {SourceFormat::varn, Document::map_from_scenario},
     false},
}};

/// The button command of an id, or null for every other id.
constexpr const DialogCommand* dialog_command(int id) {
    for (const DialogCommand& command : kDialogCommands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

/// Both dialogs lay their six buttons out in an even grid under the report box: two rows
/// (KOLT above, VARN below) of three columns (map, scenario, map from scenario), every button
/// of one width, the gaps between them equal, the grid as wide as the report box.
inline constexpr int kButtonGridGap = 8;
inline constexpr int kButtonGridRowGap = 10;
inline constexpr int kButtonGridTop = 190;
inline constexpr int kButtonGridHeight = 28;

/// A control's place on the dialog (both dialogs): the report box's as the table gives it, a
/// button's in the grid.
constexpr DialogRect control_place(const DialogControl& control) {
    const DialogCommand* command = dialog_command(control.id);
    if (command == nullptr)
        return control.units;
    DialogRect report{};
    for (const DialogControl& c : kDialogControls) {
        if (c.id == ID_REPORT_BOX)
            report = c.units;
    }
    const int width = (report.width - 2 * kButtonGridGap) / 3;
    const int column = static_cast<int>(command->conversion.document);
    const int row = command->conversion.format == SourceFormat::kolt ? 0 : 1;
    return DialogRect{report.x + column * (width + kButtonGridGap),
                      kButtonGridTop + row * (kButtonGridHeight + kButtonGridRowGap), width,
                      kButtonGridHeight};
}
