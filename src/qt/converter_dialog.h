// The converter dialog: a read-only report box and six buttons, each of which asks for a source
// file and runs one conversion; files and folders dropped on it convert as a batch.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "dialog/converter_commands.h"
#include "dialog/dialog_core.h"
#include "dialog/dialog_table.h"
#include "dialog/file_chooser.h"
#include "model/report_text.h"

class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
class QTimer;

/// The converter dialog: the dialog core's commands on Qt widgets.
class ConverterDialog : public QDialog, private DialogView {
    Q_OBJECT

  public:
    ConverterDialog(FileChooser& chooser, ConverterCommands& commands, QWidget* parent = nullptr);
    /// Stops a batch that runs after the file in progress and waits for it.
    ~ConverterDialog() override;

    /// Converts files and folders as a batch on the dialog's worker thread, as when they are
    /// dropped on the dialog; does nothing while a conversion or a batch runs.
    void convert_paths(std::vector<std::string> paths);
    /// True while a conversion or a batch runs.
    bool busy() const { return core_.busy(); }

    /// Carries out a command: ID_CANCEL ends the dialog with 0, the six button ids run their
    /// conversion, every other id (ID_OK among them) does nothing.
    void command(int id);

    /// The push button of a command id, or null.
    QPushButton* button(int id) const;
    QPlainTextEdit* report_box() const { return report_box_; }
    /// The controls with their ids, in template order.
    const std::vector<std::pair<int, QWidget*>>& controls() const { return controls_; }

    /// The dialog's core: how its batches start their worker and convert their files.
    DialogCore& core() { return core_; }
    const std::string& directory_text() const { return core_.directory_text(); }
    const std::string& file_name_text() const { return core_.file_name_text(); }
    const ReportText& report_text() const { return core_.report_text(); }

  public slots:
    /// The Escape key and the close box.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void show_caption(std::string_view file_name) override;
    void show_report(std::string_view report) override;
    void end_dialog(int result) override;
    void enable_commands(bool enabled) override;
    void wake_batch() override;
    void set_batch_timer(bool running) override;
    void centre_on_screen();

    DialogCore core_;
    QTimer* batch_timer_ = nullptr;
    QPlainTextEdit* report_box_ = nullptr;
    std::vector<std::pair<int, QWidget*>> controls_;
};
