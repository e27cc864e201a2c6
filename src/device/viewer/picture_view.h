#pragma once
// The shared display's picture, as large as the window allows with its aspect ratio kept, the
// host's pointer drawn over it, and the mouse and keyboard over it sent to the host.
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "device/viewer/picture_geometry.h"
#include "device/viewer/pointer_gestures.h"
#include "core/protocol/message.h"

namespace tidewell::device {

class PictureView : public QWidget {
    Q_OBJECT
public:
    using Send = std::function<void(const Message&)>;
    PictureView(Send send, QWidget* parent = nullptr);

    void showPicture(const QImage& image);
    // The host's pointer, as fractions of the display; none hides it.
    void showPointer(std::optional<Point> fraction);
    // The shared display's size in its own pixels (from the snapshot).
    void setDisplaySize(double width, double height);
    // Where the picture is drawn, in this widget's coordinates.
    Rect pictureRect() const { return fitPicture(image_.width(), image_.height(), width(), height()); }
    QSize pictureSize() const { return image_.size(); }
    QSize sizeHint() const override;

signals:
    // A picture received since the last paint has been drawn.
    void drawn();
    // The picture's place in the widget changed (a new size of picture or of window).
    void placed(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void sendAll(const std::vector<msg::pointer>& gestures);
    void replace();

    Send send_;
    QImage image_;
    bool fresh_ = false;
    std::optional<Point> pointer_;
    double displayWidth_ = 0;
    double displayHeight_ = 0;
    Rect placedAt_;
    PointerGestures gestures_;
    QTimer clickTimer_;
};

}  // namespace tidewell::device
