#pragma once

class QDateTimeEdit;
class QLineEdit;
class QWidget;

// The trial-period editors that the product pickers share: a panel with the start and end date
// edits ("授权时间：" start "至" end) and a panel with the number of days.
namespace ProductWidgets {

QDateTimeEdit* NewDateEdit(QWidget* parent, const char* name);
// The panel and its two date edits, named "edtStartTime" and "edtEndTime".
QWidget* NewTrialDatePanel(QWidget* parent, const char* name, QDateTimeEdit*& AStart, QDateTimeEdit*& AEnd);
// The panel and its day edit.
QWidget* NewTrialDayPanel(QWidget* parent, const char* name, const char* editName, QLineEdit*& ADays);

} // namespace ProductWidgets
