#include "shell/diagnostics/LumoUnitNames.h"

#include <QHash>

namespace {
const QString kSourceExtension = QStringLiteral(".cpp");

// Classes declared in a unit not named after them.
const QHash<QString, QString>& SharedUnits() {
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
    };
    return units;
}
} // namespace

QString LumoUnitFileName(const QString& className) {
    const auto shared = SharedUnits().constFind(className);
    if (shared != SharedUnits().constEnd())
        return *shared + kSourceExtension;
    if (className.size() < 2 || !className.startsWith(QLatin1Char('T')))
        return {};
    const QString name = className.mid(1);
    if (name.endsWith(QLatin1String("Frame")) && name.size() > 5)
        return name.chopped(1) + kSourceExtension;
    if (name.endsWith(QLatin1String("Form")) && name.size() > 4)
        return name.chopped(4) + QStringLiteral("Frm") + kSourceExtension;
    return {};
}
