// Server-text benchmark, run by hand: bench_shown_text [characters]
//
// How long a message box and a label take to show a long server text: given the whole text (as
// the boxes and the greeting were given it) and through the prompt layer and the label setter,
// which show a bounded part. Each figure is the time from building the widget to its being shown
// with its layout done, with the box's height. The whole Chinese text is shown at a tenth of the
// size: at a million characters its layout takes minutes.

#include "platform/eventlog/EventLog.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/controls/LumoShownText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>

#include <cstdio>

namespace {

QString Repeated(const QString& APiece, qsizetype ASize) {
    QString text;
    text.reserve(ASize + APiece.size());
    while (text.size() < ASize)
        text += APiece;
    text.truncate(ASize);
    return text;
}

// Shows the dialog, lets it lay out and paint, and closes it; the seconds it took with its height.
std::pair<double, int> ShowOnce(QWidget& AWidget, const QElapsedTimer& AStarted) {
    AWidget.show();
    QApplication::processEvents();
    const double seconds = AStarted.nsecsElapsed() / 1e9;
    const int height = AWidget.height();
    AWidget.close();
    return {seconds, height};
}

void BoxWhole(const char* AName, const QString& AText) {
    QElapsedTimer t;
    t.start();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), AText, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    const auto [seconds, height] = ShowOnce(box, t);
    std::printf("  %-34s %9lld chars  box, whole text        %8.3f s  %7d px tall\n", AName,
                static_cast<long long>(AText.size()), seconds, height);
}

void BoxBounded(const char* AName, const QString& AText) {
    double seconds = 0;
    int height = 0;
    QElapsedTimer t;
    const TLumoPromptHandler previous = SetPromptHandler([&](TLumoPrompt& prompt) {
        std::tie(seconds, height) = ShowOnce(*prompt.Dialog, t);
        return IDOK;
    });
    t.start();
    RunMessageBox(AText, QStringLiteral("警告"), MB_OK | MB_ICONWARNING);
    SetPromptHandler(previous);
    std::printf("  %-34s %9lld chars  box, through the layer %8.3f s  %7d px tall\n", AName,
                static_cast<long long>(AText.size()), seconds, height);
}

void Label(const char* AName, const QString& AText, bool ABounded) {
    QElapsedTimer t;
    t.start();
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    if (ABounded)
        LumoSetShownText(&label, AText);
    else
        label.setText(AText);
    const double seconds = ShowOnce(label, t).first;
    std::printf("  %-34s %9lld chars  label, %-16s %8.3f s\n", AName, static_cast<long long>(AText.size()),
                ABounded ? "bounded" : "whole text", seconds);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The whole text still goes to the event log; here into memory, as a quick log would take it.
    qsizetype logged = 0;
    platform::eventlog::SetSink([&logged](const QString& line) { logged += line.size(); });
    const qsizetype size = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1'000'000;
    const QString latin = Repeated(QStringLiteral("Connect refused by the server. "), size);
    const QString chinese = Repeated(QStringLiteral("服务器拒绝了连接，请稍后重试。"), size);
    const QString chineseTenth = chinese.left(size / 10);
    std::printf("Server texts in a message box and a label (%s)\n", qPrintable(QGuiApplication::platformName()));
    BoxWhole("Latin", latin);
    BoxBounded("Latin", latin);
    BoxWhole("Chinese, a tenth", chineseTenth);
    BoxBounded("Chinese, a tenth", chineseTenth);
    BoxBounded("Chinese", chinese);
    const QString name = Repeated(QStringLiteral("zhangsan"), 20 * size);
    Label("user name", name, false);
    Label("user name", name, true);
    std::printf("  (%lld characters went to the event log)\n", static_cast<long long>(logged));
    return 0;
}
