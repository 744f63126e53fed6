#pragma once
// The busy animation of the status window: an animated SVG file of the data
// folder (Graphics/progress.svg), drawn frame by frame while it runs.

#include <QSvgRenderer>
#include <QWidget>

class BusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit BusyAnimation(QWidget* parent = nullptr);

    // Loads the animation; false when the file cannot be read as one. The
    // widget takes the animation's size.
    bool Open(const QString& path);
    bool IsOpen() const { return renderer_.isValid(); }
    // Plays or stops the animation; without an animation nothing happens.
    void Start();
    void Stop();
    bool IsRunning() const { return running_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer renderer_;
    bool running_ = false;
};
