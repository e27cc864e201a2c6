#pragma once
// The decorative views. None is interactive and none reads the controller.
#include <QElapsedTimer>
#include <QImage>
#include <functional>
#include <QQuickPaintedItem>
#include <QTimer>

namespace tidewell::app {

class SceneryItem : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit SceneryItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

// The dashboard's illustration: a display and a phone, both showing the landscape.
class DevicesItem : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit DevicesItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};

// The walkthrough's illustration. Redraws at most 30 times a second, and not at all under
// Reduce Motion (a still frame) or while the window is not active.
class TourSceneItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(int frames READ frames)
public:
    explicit TourSceneItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    int step() const { return step_; }
    bool reduced() const { return reduced_; }
    bool active() const { return active_; }
    bool animating() const { return timer_.isActive(); }
    int frames() const { return frames_; }   // drawn so far, for measurements
    void setStep(int step);
    void setReduced(bool on);
    void setActive(bool on);

signals:
    void stepChanged();
    void reducedChanged();
    void activeChanged();
    void animatingChanged();

private:
    void updateTimeline();

    struct CacheKey {
        int step = -1;
        double scale = 0;
        double ratio = 0;
        bool operator==(const CacheKey&) const = default;
    };

    int step_ = 0;
    bool reduced_ = false;
    CacheKey cached_;
    QImage backdrop_;
    QImage phone_;
    bool active_ = true;
    int frames_ = 0;
    QElapsedTimer start_;
    QTimer timer_;
};

// A QR code drawn without smoothing, every module a crisp square.
class QrItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY textChanged)
public:
    explicit QrItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    QString text() const { return text_; }
    void setText(const QString& text);
    bool hasImage() const { return !image_.isNull(); }

signals:
    void textChanged();

private:
    QString text_;
    QImage image_;
};

// Turns a text into its QR image (one pixel per dot); a null image when it cannot.
using QrEncoder = std::function<QImage(const QString&)>;
void registerArtwork(QrEncoder encoder);

}  // namespace tidewell::app
