/*
 * Shows messages and fills the region list according to the signed-in user's rights.
 * FillRegionCombo asks SeesAllRegions first and reads the region rights only when the roles do not
 * open every region.
 */
#include "modules/query/statistics/LumoStatisticsUtils.h"

#include "core/session/LumoSessionManager.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QSet>

namespace LumoStatisticsUtils {

void ShowMessage(const QString& AMessage) { RunMessageBox(AMessage, QGuiApplication::applicationDisplayName(), MB_OK); }

bool SeesAllRegions() {
    const TLumoUserRoleTypeSet roles = TLumoSessionManager::Instance()->UserRoleTypes();
    return roles.Contains(urAdmin) || roles.Contains(urManufacturingManager) || roles.Contains(urProductManager);
}

QString RegionText(const TLumoCountryInfo& ACountry) {
    // Both arguments are filled in by one arg call, so a "%2" inside the code is not replaced by
    // the name.
    return ACountry.CountryCode.isEmpty() ? ACountry.CountryName
                                          : QStringLiteral("%1-%2").arg(ACountry.CountryCode, ACountry.CountryName);
}

void FillRegionCombo(QComboBox* ACombo, const QList<TLumoCountryInfo>& ACountries) {
    const bool all = SeesAllRegions();
    QSet<QString> granted;
    if (!all)
        for (const QString& id : TLumoSessionManager::Instance()->UserRegionRights().split(QLatin1Char(',')))
            granted.insert(id.trimmed());
    ACombo->clear();
    // The item carries i because skipped regions shift the positions: with only regions 0 and 2
    // granted, the second item sits at 1 but holds 2.
    for (int i = 0; i < ACountries.size(); ++i)
        if (all || granted.contains(QString::number(ACountries.at(i).CountryID)))
            ACombo->addItem(RegionText(ACountries.at(i)), i);
    // Qt selects the first item added to an empty combo box; this undoes it.
    ACombo->setCurrentIndex(-1);
}

} // namespace LumoStatisticsUtils
