// LumoHost: a small host application that loads the plug-in module and shows its main window in
// one of its own widgets.
//   LumoHost [--module FILE] [--settings "WebServerUrl=...;..."] [--param name=value]...
#include "tools/host/LumoModuleHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {
// Delivers events as QApplication does, but shows a std::exception thrown by a handler in a
// message box, because Qt does not support exceptions passing through its event loop. The event
// then counts as not handled and the loop goes on.
class THostApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("LumoHost"), QString::fromUtf8(e.what()));
            // Left to detect the format, the box would render a message that looks like HTML as
            // rich text.
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
        return false;
    }
};
} // namespace

int main(int argc, char* argv[]) {
    THostApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("module"), QStringLiteral("The plug-in module."), QStringLiteral("file"),
                      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libLumoModule.so"))});
    parser.addOption({QStringLiteral("settings"), QStringLiteral("The connection string."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("param"), QStringLiteral("A host parameter name=value."), QStringLiteral("line")});
    // Ends the process itself on --help or an unknown option, before any window or module exists.
    parser.process(app);

    QWidget window;
    window.setObjectName(QStringLiteral("HostWindow"));
    window.setWindowTitle(QStringLiteral("LumoHost"));
    window.resize(1200, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("LumoHost"), &window);
    layout->addWidget(caption);
    auto* container = new QWidget(&window);
    container->setObjectName(QStringLiteral("HostContainer"));
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the container the height that the caption leaves.
    layout->addWidget(container, 1);

    // Declared after the window and before the host, because locals are destroyed in reverse: the
    // host releases its client while this form still exists, and the form goes before the window
    // it points to.
    THostForm hostForm(&window);
    hostForm.SettingsText = parser.value(QStringLiteral("settings"));
    // Unlike value(), which keeps the last occurrence, values() returns them all in order:
    // "--param a=1 --param b=2" gives a=1 and b=2.
    hostForm.Params = parser.values(QStringLiteral("param"));
    TLumoModuleHost host;
    if (!host.Load(parser.value(QStringLiteral("module")))) {
        QMessageBox::critical(nullptr, QStringLiteral("LumoHost"), host.ErrorString());
        return 1;
    }
    QWidget* form = host.CreateMainForm(hostForm, container);
    if (!form)
        return 1;
    containerLayout->addWidget(form);
    window.show();
    // The module's window closes itself when its user leaves; the host ends with it.
    QObject::connect(form, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
