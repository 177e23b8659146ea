// The converter dialog: a read-only report box and six buttons, each of which asks for a source
// file and runs one conversion; files and folders dropped on it convert as a batch.
#include "qt/converter_dialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "qt/dialog_units.h"
#include "qt/program_icon.h"
#include "qt/shell_text.h"

namespace {

QString ascii_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The local files of a drag, in their order, as this system's file names; empty when it
// carries anything else.
std::vector<std::string> dropped_files(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.push_back(encode_file_name(url.toLocalFile()));
    }
    return paths;
}

// How often the report box shows the progress of a batch.
constexpr int kBatchTickMilliseconds = 100;

}  // namespace

ConverterDialog::ConverterDialog(FileChooser& chooser, ConverterCommands& commands, QWidget* parent)
    : QDialog(parent), core_(chooser, commands, *this) {
    setAcceptDrops(true);
    batch_timer_ = new QTimer(this);
    batch_timer_->setInterval(kBatchTickMilliseconds);
    connect(batch_timer_, &QTimer::timeout, this, [this] { core_.batch_tick(); });
    // Caption, system menu, minimize and close box; a fixed frame that cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(ascii_text(kDialogCaption));
    setWindowIcon(program_icon());
    setFont(dialog_font());

    const BaseUnits base = dialog_base_units(font());
    setFixedSize(dialog_size_to_pixels(QSize(kDialogWidthUnits, kDialogHeightUnits), base));

    // Created in template order, which is also the order the Tab key follows.
    for (const DialogControl& control : kDialogControls) {
        QWidget* widget = nullptr;
        if (control.id == ID_REPORT_BOX) {
            report_box_ = new QPlainTextEdit(this);
            report_box_->setReadOnly(true);
            report_box_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                 Qt::TextSelectableByKeyboard);
            report_box_->setLineWrapMode(QPlainTextEdit::NoWrap);
            report_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            report_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            report_box_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            widget = report_box_;
        } else {
            auto* push = new QPushButton(ascii_text(control.text), this);
            // Enter must not press a button, not even the one that has the focus.
            push->setAutoDefault(false);
            push->setDefault(false);
            const int id = control.id;
            connect(push, &QPushButton::clicked, this, [this, id] { command(id); });
            widget = push;
        }
        widget->setFocusPolicy(Qt::StrongFocus);
        const DialogRect units = control_place(control);
        widget->setGeometry(
            dialog_rect_to_pixels(QRect(units.x, units.y, units.width, units.height), base));
        controls_.emplace_back(control.id, widget);
    }

    core_.start();
    centre_on_screen();
}

ConverterDialog::~ConverterDialog() {
    core_.abandon_batch();
}

void ConverterDialog::command(int id) {
    core_.command(id);
}

void ConverterDialog::convert_paths(std::vector<std::string> paths) {
    core_.start_batch(std::move(paths));
}

void ConverterDialog::wake_batch() {
    // Called on the worker; the queued call runs on the dialog's thread.
    QMetaObject::invokeMethod(
        this, [this] { core_.batch_tick(); }, Qt::QueuedConnection);
}

void ConverterDialog::set_batch_timer(bool running) {
    if (running)
        batch_timer_->start();
    else
        batch_timer_->stop();
}

void ConverterDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (!core_.busy() && !dropped_files(event->mimeData()).empty())
        event->acceptProposedAction();
}

void ConverterDialog::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = dropped_files(event->mimeData());
    if (core_.busy() || paths.empty())
        return;
    event->acceptProposedAction();
    convert_paths(std::move(paths));
}

QPushButton* ConverterDialog::button(int id) const {
    for (const auto& [control_id, widget] : controls_) {
        if (control_id == id)
            return qobject_cast<QPushButton*>(widget);
    }
    return nullptr;
}

void ConverterDialog::reject() {
    command(ID_CANCEL);
}

void ConverterDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            command(ID_CANCEL);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            command(ID_OK);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void ConverterDialog::show_caption(std::string_view file_name) {
    setWindowTitle(decode_file_name(file_name));
}

void ConverterDialog::show_report(std::string_view report) {
    report_box_->setPlainText(report_display_text(report));
}

void ConverterDialog::end_dialog(int result) {
    done(result);
}

void ConverterDialog::enable_commands(bool enabled) {
    for (const auto& [id, widget] : controls_) {
        if (id != ID_REPORT_BOX)
            widget->setEnabled(enabled);
    }
}

void ConverterDialog::centre_on_screen() {
    const QScreen* where = screen();
    if (where == nullptr)
        return;
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(where->availableGeometry().center());
    move(frame.topLeft());
}
