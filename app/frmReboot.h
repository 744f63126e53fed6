#pragma once
// The hidden restart timer: one shot, 1000 ms after Go, it starts the program
// again (Main) and removes itself.

#include <QObject>
#include <QTimer>

class frmReboot : public QObject {
    Q_OBJECT
public:
    frmReboot();
    void Go();

private:
    QTimer timer_;
};
