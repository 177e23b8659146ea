// The map window: a modeless, resizable window beside the converter dialog that shows the picture
// of the map the last conversion wrote, scaled to fit, with its legend; the document's name is
// its caption. Closing it only hides it: the next conversion shows it again.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "dialog/map_window.h"

class QLabel;
class QListWidget;

/// A Qt rectangle as the map window's placement rule takes it.
ScreenRect screen_rect(const QRect& r);

/// The screen row just below the report box of dialog (the converter dialog, whose frame is
/// frame); the frame's bottom when it has none.
int report_bottom(const QWidget& dialog, const QRect& frame);

class MapWindow : public QWidget, public MapView {
    Q_OBJECT

  public:
    /// A window of its own that belongs to dialog (the converter dialog) and opens beside it: as
    /// the dialog's own window, it takes input while the dialog runs modal.
    explicit MapWindow(QWidget* dialog);

    void show_map(const MapPicture& map) override;
    void show_no_map(std::string_view line) override;

    /// The picture shown, at its own size (null before the first map).
    const QImage& image() const { return image_; }
    /// The legend's entries as shown.
    QListWidget* legend() const { return legend_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void scale_picture();

    bool placed_ = false;
    QImage image_;
    QLabel* picture_ = nullptr;
    QListWidget* legend_ = nullptr;
};
