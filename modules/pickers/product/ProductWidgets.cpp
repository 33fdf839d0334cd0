/*
 * Builds the label-and-edit rows for entering a trial period. Both panel builders get an empty
 * panel and its horizontal layout from NewPanel, then fill it from left to right. The edits come
 * back through reference parameters as plain pointers; Qt's parent chain owns them, so they live
 * only as long as their panel.
 */
#include "modules/pickers/product/ProductWidgets.h"

#include "shell/controls/LumoModuleWidgets.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace LumoModuleWidgets;

namespace ProductWidgets {

namespace {

// The layout installs itself by taking the panel as its parent, so it is destroyed with it and
// ALayout must not be deleted.
QWidget* NewPanel(QWidget* parent, const char* name, QHBoxLayout*& ALayout) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    ALayout = new QHBoxLayout(panel);
    ALayout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

} // namespace

QDateTimeEdit* NewDateEdit(QWidget* parent, const char* name) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    SetFieldColor(edit, clMoneyGreen);
    return edit;
}

QWidget* NewTrialDatePanel(QWidget* parent, const char* name, QDateTimeEdit*& AStart, QDateTimeEdit*& AEnd) {
    QHBoxLayout* layout = nullptr;
    QWidget* panel = NewPanel(parent, name, layout);
    AStart = NewDateEdit(panel, "edtStartTime");
    AEnd = NewDateEdit(panel, "edtEndTime");
    // Position follows the order of the addWidget calls, not the order in which the widgets were
    // created.
    layout->addWidget(NewLabel(panel, QStringLiteral("授权时间：")));
    layout->addWidget(AStart);
    layout->addWidget(NewLabel(panel, QStringLiteral("至")));
    layout->addWidget(AEnd);
    return panel;
}

QWidget* NewTrialDayPanel(QWidget* parent, const char* name, const char* editName, QLineEdit*& ADays) {
    QHBoxLayout* layout = nullptr;
    QWidget* panel = NewPanel(parent, name, layout);
    ADays = NewEdit(panel, editName);
    layout->addWidget(NewLabel(panel, QStringLiteral("授权时间（天）：")));
    layout->addWidget(ADays);
    return panel;
}

} // namespace ProductWidgets
