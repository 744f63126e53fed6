/*
 * Restarts the program once: Go starts a single one-second timer, and its timeout runs Main and
 * then deletes this object.
 */
#include "frmReboot.h"

#include "Startup.h"

frmReboot::frmReboot()
{
    timer_.setSingleShot(true);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        timer_.stop();
        Main();
        deleteLater();
    });
}

void frmReboot::Go()
{
    timer_.start();
}
