// The map window of the Qt dialog.
#include "qt/map_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>

#include "qt/shell_text.h"

namespace {

QColor colour_of(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QIcon swatch(Rgb c) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::black);
    QPixmap inside(14, 14);
    inside.fill(colour_of(c));
    QPainter(&pixmap).drawPixmap(1, 1, inside);
    return QIcon(pixmap);
}

}  // namespace

int report_bottom(const QWidget& dialog, const QRect& frame) {
    const auto* box = dialog.findChild<QPlainTextEdit*>();
    if (box == nullptr)
        return frame.y() + frame.height();
    return box->mapToGlobal(QPoint(0, box->height())).y();
}

ScreenRect screen_rect(const QRect& r) {
    return ScreenRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

MapWindow::MapWindow(QWidget* dialog) : QWidget(dialog, Qt::Window) {
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(64, 64);
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    legend_ = new QListWidget(this);
    legend_->setSelectionMode(QAbstractItemView::NoSelection);
    legend_->setFocusPolicy(Qt::NoFocus);
    legend_->setFixedWidth(230);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture_, 1);
    layout->addWidget(legend_);
    resize(kMapWindowWidth, kMapWindowHeight);
}

void MapWindow::show_map(const MapPicture& map) {
    const Picture& p = map.picture;
    // A copy of the pixels: the picture belongs to the conversion.
    image_ = QImage(p.rgb.data(), p.width, p.height, static_cast<qsizetype>(p.width) * 3,
                    QImage::Format_RGB888)
                 .copy();
    setWindowTitle(decode_file_name(map.document_name));
    legend_->clear();
    for (const LegendEntry& e : map.legend)
        legend_->addItem(new QListWidgetItem(swatch(e.colour), QString::fromStdString(e.meaning)));
    // A list that scrolls: every entry can be read however low the window.
    legend_->show();
    if (!placed_ && parentWidget() != nullptr) {
        // The first time, beside the dialog, which may move once (map_window_place).
        QWidget* dialog = parentWidget();
        const QRect dialog_frame = dialog->frameGeometry();
        QRect work = dialog_frame;
        if (const QScreen* screen = dialog->screen())
            work = screen->availableGeometry();
        const MapWindowPlace place = map_window_place(
            screen_rect(dialog_frame), report_bottom(*dialog, dialog_frame), screen_rect(work));
        dialog->move(place.dialog.left, place.dialog.top);
        // The place is the frame's; the size set is the inside's. A window not yet shown has no
        // frame: the dialog's, drawn by the same window manager, stands for it.
        QSize frame = frameGeometry().size() - size();
        if (frame.isEmpty())
            frame = dialog_frame.size() - dialog->size();
        resize(place.map.width() - frame.width(), place.map.height() - frame.height());
        move(place.map.left, place.map.top);
        placed_ = true;
    }
    picture_->clear();
    scale_picture();
    show();
    raise();
}

void MapWindow::show_no_map(std::string_view line) {
    if (!placed_)
        return;
    image_ = QImage();
    picture_->clear();
    picture_->setText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    // No picture, no legend: the line alone fills the window.
    legend_->clear();
    legend_->hide();
    setWindowTitle(QStringLiteral("No picture"));
}

void MapWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scale_picture();
}

void MapWindow::scale_picture() {
    if (image_.isNull())
        return;
    const QSize room = picture_->contentsRect().size();
    if (room.isEmpty())
        return;
    // Enlarged, each square stays a sharp block; reduced, neighbouring pixels are averaged.
    const QSize scaled = image_.size().scaled(room, Qt::KeepAspectRatio);
    const Qt::TransformationMode mode =
        scaled.width() >= image_.width() ? Qt::FastTransformation : Qt::SmoothTransformation;
    picture_->setPixmap(QPixmap::fromImage(image_.scaled(scaled, Qt::IgnoreAspectRatio, mode)));
}
