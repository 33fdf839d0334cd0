/*
 * Derives a source file name from a class name alone, without looking at the disk.
 * LumoUnitFileName asks the table of exceptions first, then treats Qt classes, then applies the
 * naming rules for classes starting with "T"; a name that fits none of these gives an empty
 * string. The order matters, because the exceptions would otherwise get a wrong but plausible name
 * from the rules.
 */
#include "shell/diagnostics/LumoUnitNames.h"

#include <QHash>

namespace {
const QString kSourceExtension = QStringLiteral(".cpp");

// Classes declared in a unit not named after them.
const QHash<QString, QString>& SharedUnits() {
    // Built on the first call and kept. The values carry no extension; LumoUnitFileName adds it.
    // An entry is needed wherever the rules would miss: TMemo would become "Memo.cpp" instead of
    // "LumoMemo.cpp".
    static const QHash<QString, QString> units{
        {QStringLiteral("TDateRangeFrame"), QStringLiteral("DateTimeSelectFram")},
        {QStringLiteral("TMailInBoxFrame"), QStringLiteral("MailBoxFram")},
        {QStringLiteral("TMailNotificationBoxFrame"), QStringLiteral("MailBoxFram")},
        {QStringLiteral("TMailOriginalBoxFrame"), QStringLiteral("MailBoxFram")},
        {QStringLiteral("TMailDraftBoxFrame"), QStringLiteral("MailBoxFram")},
        {QStringLiteral("TOrgCardApplyFrame"), QStringLiteral("CardApplyFram")},
        {QStringLiteral("TPersonCardApplyFrame"), QStringLiteral("CardApplyFram")},
        {QStringLiteral("TPersonCardProductsApplyFrame"), QStringLiteral("CardApplyFram")},
        {QStringLiteral("TNormalReturnCardApplyFrame"), QStringLiteral("ReturnCardApplyFram")},
        {QStringLiteral("TBigCustomReturnCardApplyFrame"), QStringLiteral("ReturnCardApplyFram")},
        {QStringLiteral("TTProductFeatureSelectFrame"), QStringLiteral("ProductFeatureSelectFram")},
        {QStringLiteral("TLumoDBGrid"), QStringLiteral("LumoDBGridEh")},
        {QStringLiteral("TLumoButtonedEdit"), QStringLiteral("LumoModuleWidgets")},
        {QStringLiteral("TMemo"), QStringLiteral("LumoMemo")},
        {QStringLiteral("TWin8Panel"), QStringLiteral("LumoModalPanel")},
        {QStringLiteral("TWin8PanelCloseButton"), QStringLiteral("LumoModalPanel")},
        {QStringLiteral("TSplashForm"), QStringLiteral("AboutFrm")},
        {QStringLiteral("TFlowPaintBox"), QStringLiteral("WorkFlowFram")},
        {QStringLiteral("TUIButton"), QStringLiteral("UIControls")},
        {QStringLiteral("TUIPageHeader"), QStringLiteral("UIControls")},
        {QStringLiteral("TUIPage"), QStringLiteral("UIControls")},
        {QStringLiteral("TUIDesigner"), QStringLiteral("UIControls")},
    };
    return units;
}

// Qt's own classes declared in a header not named after them (its private parts of composite
// controls).
const QHash<QString, QString>& QtHeaders() {
    // These values are complete file names, since some of the classes are declared in a .cpp file.
    static const QHash<QString, QString> headers{
        {QStringLiteral("QComboBoxPrivateContainer"), QStringLiteral("qcombobox_p.h")},
        {QStringLiteral("QComboBoxListView"), QStringLiteral("qcombobox_p.h")},
        {QStringLiteral("QAbstractScrollAreaScrollBarContainer"), QStringLiteral("qabstractscrollarea_p.h")},
        {QStringLiteral("QCalendarView"), QStringLiteral("qcalendarwidget.cpp")},
        {QStringLiteral("QMenuBarExtension"), QStringLiteral("qmenubar_p.h")},
        {QStringLiteral("QTipLabel"), QStringLiteral("qtooltip.cpp")},
    };
    return headers;
}

// The second letter must be upper case, so "QLabel" passes and "Query" does not. The size test
// comes first and guards the index.
bool IsQtClass(const QString& className) {
    return className.size() > 1 && className[0] == QLatin1Char('Q') && className[1].isUpper();
}
} // namespace

QString LumoUnitFileName(const QString& className) {
    const auto shared = SharedUnits().constFind(className);
    if (shared != SharedUnits().constEnd())
        return *shared + kSourceExtension;
    // Without an entry the lower-case class name is used: "QLabel" gives "qlabel.h".
    if (IsQtClass(className))
        return QtHeaders().value(className, className.toLower() + QStringLiteral(".h"));
    // Needs a "T" followed by an upper-case letter; "T" alone and "Tree" give an empty name.
    if (className.size() < 2 || !className.startsWith(QLatin1Char('T')) || !className[1].isUpper())
        return {};
    const QString name = className.mid(1);
    // Only the last letter goes: "TInspectorFrame" gives "InspectorFram.cpp". The size test leaves
    // a bare "TFrame" to the last rule, which makes it "Frame.cpp".
    if (name.endsWith(QLatin1String("Frame")) && name.size() > 5)
        return name.chopped(1) + kSourceExtension;
    // "Form" is replaced as a whole: "TInspectorForm" gives "InspectorFrm.cpp", while a bare
    // "TForm" gives "Form.cpp".
    if (name.endsWith(QLatin1String("Form")) && name.size() > 4)
        return name.chopped(4) + QStringLiteral("Frm") + kSourceExtension;
    return name + kSourceExtension;
}
