/*
 * Shows a message over a busy bar and polls a named event to learn when to leave. The constructor
 * records the event's generation and the owner's process id before starting the timer, since each
 * tick compares against them. Showing the window writes this process's id to the ready file.
 */
#include "tools/notifier/LumoNotifierWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

TLumoNotifierWindow::TLumoNotifierWindow(const QString& eventName, const QString& caption, const QString& message)
    : FEvent(eventName, false) {
    setObjectName(QStringLiteral("LumoNotifier"));
    setWindowTitle(caption);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    FMessage = new QLabel(message, this);
    FMessage->setObjectName(QStringLiteral("lblMessage"));
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setWordWrap(true);
    layout->addWidget(FMessage);
    auto* bar = new QProgressBar(this);
    // An empty range makes Qt draw a busy indicator without a percentage.
    bar->setRange(0, 0);
    layout->addWidget(bar);
    resize(320, 90);
    FStartGeneration = FEvent.Read().Generation;
    // Unset or non-numeric text gives 0, which disables the owner check.
    FOwnerPid = qEnvironmentVariableIntValue("PnOwnerPid");
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, &TLumoNotifierWindow::Poll);
    FTimer.start();
}

QString TLumoNotifierWindow::MessageText() const { return FMessage->text(); }

bool TLumoNotifierWindow::EventSaysClose() const {
#ifdef Q_OS_UNIX
    // Signal 0 only probes the process; EPERM would mean it still exists, so only ESRCH counts as
    // ended.
    if (FOwnerPid > 0 && ::kill(pid_t(FOwnerPid), 0) != 0 && errno == ESRCH)
        return true;
#endif
    const TLumoNamedEvent::TState state = FEvent.Read();
    // With start generation 4, reading 5 closes the window even if Signalled is false again.
    return !state.Exists || state.Signalled || state.Generation != FStartGeneration;
}

void TLumoNotifierWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QFile ready(TLumoNamedEvent::ReadyFileNameOf(FEvent.Name()));
    if (ready.open(QIODevice::WriteOnly))
        ready.write(QByteArray::number(QCoreApplication::applicationPid()));
}

void TLumoNotifierWindow::Poll() {
    // A tool window does not end the program when it closes, so the program ends itself.
    if (EventSaysClose()) {
        close();
        QCoreApplication::quit();
    }
}
