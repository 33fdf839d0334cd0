#include "shell/diagnostics/LumoDiagnosticsHotKeys.h"

#include "shell/diagnostics/ClassMonFrm.h"
#include "shell/diagnostics/InspectorFrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

class TDiagnosticsKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        // A key event travels from the focus widget up through its parents; the filter sees it
        // at each of them, so it acts only at the first.
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* first = QWidget::keyboardGrabber() ? QWidget::keyboardGrabber() : QApplication::focusWidget();
        if (first ? widget != first : !widget->isWindow())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) || key->isAutoRepeat()) // Ctrl held, whatever else is
            return false;
        if (key->key() != Qt::Key_F2 && key->key() != Qt::Key_F3)
            return false;
        if (FBusy) // an earlier opening is still running
            return false;
        FBusy = true;
        if (key->key() == Qt::Key_F2)
            TClassMonForm::Execute();
        else
            ShowWindowInspector();
        FBusy = false;
        return false; // the key goes on as usual
    }

private:
    bool FBusy = false;
};

QPointer<TDiagnosticsKeyFilter> gFilter;

} // namespace

void InstallDiagnosticsHotKeys() {
    if (gFilter || !qApp)
        return;
    gFilter = new TDiagnosticsKeyFilter(qApp);
    qApp->installEventFilter(gFilter);
}

void RemoveDiagnosticsHotKeys() { delete gFilter; }
