/*
 * Reads the reference milliseconds of a freshly started timer and keeps the low 32 bits.
 */
#include "shell/mainwindow/LumoSystemTicks.h"

#include <QElapsedTimer>

quint32 SystemTickCount() {
    QElapsedTimer timer;
    timer.start();
    return quint32(timer.msecsSinceReference());
}
