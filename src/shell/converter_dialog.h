// The converter dialog: a read-only report box and six buttons, each of which asks for a source
// file and runs one conversion.
#pragma once

#include <QDialog>
#include <QRect>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/report_text.h"
#include "shell/converter_commands.h"
#include "shell/file_chooser.h"

class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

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

/// One control of the dialog, in the order of its template; the report box has no text.
struct DialogControl {
    int id;
    std::string_view text;
    QRect units;  // position and size in dialog units
};

inline constexpr std::array<DialogControl, 7> kDialogControls = {{
    {ID_KOLT_MAP, "Convert KOLT Map...", QRect(10, 190, 86, 28)},
    {ID_REPORT_BOX, "", QRect(5, 4, 337, 178)},
    {ID_KOLT_SCENARIO, "Convert KOLT Scn...", QRect(118, 190, 86, 28)},
    {ID_VARN_MAP, "Convert VARN Map...", QRect(10, 228, 87, 28)},
    {ID_VARN_SCENARIO, "Convert VARN Scenario", QRect(117, 228, 86, 28)},
    {ID_KOLT_MAP_FROM_SCENARIO, "Convert KOLT Map From Scn...", QRect(223, 190, 115, 28)},
    {ID_VARN_MAP_FROM_SCENARIO, "Convert VARN Map From Scn...", QRect(222, 227, 116, 28)},
}};

enum class ConversionKind { kolt_map, kolt_scenario, varn_map, varn_scenario };

/// What one button does: the chooser's texts and the conversion it runs.
struct DialogCommand {
    int id;
    std::string_view title;
    FileFilter filter;
    std::string_view default_extension;
    ConversionKind kind;
    bool map_only;
};

inline constexpr std::array<DialogCommand, 6> kDialogCommands = {{
    {ID_KOLT_MAP,
     "Enter KOLT Map File Name",
     {"KOLT Map(*.kol)", "*.kol"},
     "kol",
     ConversionKind::kolt_map,
     false},
    {ID_KOLT_SCENARIO,
     "Enter KOLT Scenario File Name",
     {"KOLT Scenario(*.kos)", "*.kos"},
     "kos",
     ConversionKind::kolt_scenario,
     false},
    {ID_VARN_MAP,
     "Enter VARN Map File Name",
     {"VARN Map File (*.map)", "*.map"},
     "map",
     ConversionKind::varn_map,
     false},
    {ID_VARN_SCENARIO,
     "Enter VARN Scenario File Name",
     {"VARN Scneario File (*.scn)", "*.scn"},
     "scn",
     ConversionKind::varn_scenario,
     false},
    {ID_KOLT_MAP_FROM_SCENARIO,
     "Enter KOLT Scenario File Name for the map",
     {"KOLT Scenario(*.kos)", "*.kos"},
     "kos",
     ConversionKind::kolt_scenario,
     true},
    {ID_VARN_MAP_FROM_SCENARIO,
     "Enter VARN Scenario File Name for the map",
     {"VARN Scneario File (*.scn)", "*.scn"},
     "scn",
     ConversionKind::varn_scenario,
     true},
}};

/// The converter dialog. It keeps the directory and the file name of the last choice and the
/// report text for as long as it lives.
class ConverterDialog : public QDialog {
    Q_OBJECT

  public:
    ConverterDialog(FileChooser& chooser, ConverterCommands& commands, QWidget* parent = nullptr);

    /// Carries out a command: ID_CANCEL ends the dialog with 0, the six button ids run their
    /// conversion, every other id (ID_OK among them) does nothing.
    void command(int id);

    /// The push button of a command id, or null.
    QPushButton* button(int id) const;
    QPlainTextEdit* report_box() const { return report_box_; }
    /// The controls with their ids, in template order.
    const std::vector<std::pair<int, QWidget*>>& controls() const { return controls_; }

    const std::string& directory_text() const { return directory_text_; }
    const std::string& file_name_text() const { return file_name_text_; }
    const ReportText& report_text() const { return report_text_; }

  public slots:
    /// The Escape key and the close box.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void run_command(const DialogCommand& entry);
    void centre_on_screen();

    FileChooser& chooser_;
    ConverterCommands& commands_;
    std::string directory_text_;
    std::string file_name_text_;
    ReportText report_text_;
    QPlainTextEdit* report_box_ = nullptr;
    std::vector<std::pair<int, QWidget*>> controls_;
};
