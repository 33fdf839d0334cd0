#pragma once

#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <QPointer>

#include <functional>

class QCalendarWidget;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

// The control the popup was shown for, the chosen start and end dates (at midnight).
using TPopupClose = std::function<void(QObject* sender, platform::TDateTime startDate, platform::TDateTime endDate)>;

// The date-range popup that query frames show below a date edit:
//
//   DateRangeFrame()->Popup(edtApplyDate, [this](QObject*, TDateTime start, TDateTime end) { ... });
//
// "确认" passes both dates to the close event, "取消" passes nothing; both close the popup, and so
// does Escape. Text typed while it is up goes to the control when that is an edit taking text.
class TDateRangeFrame : public TBaseFrame {
    Q_OBJECT

public:
    void Popup(QWidget* control, TPopupClose onClose);

    QWidget* CurrentControl() const { return FCurrentControl; }
    QCalendarWidget* MonthCalendarBegin() const { return FMonthCalendarBegin; }
    QCalendarWidget* MonthCalendarEnd() const { return FMonthCalendarEnd; }
    QPushButton* ButtonByTag(int tag) const;
    // The timer's test: true when the cursor (global) has left the popup far enough to close it.
    bool CursorOutside(const QPoint& globalPos) const;

protected:
    TDateRangeFrame(QWidget* owner, TBaseFrameContext* context);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PopupButtonClick(int tag);
    void TimerTick();
    // True when the key was the control's (or Escape), and the popup is closed.
    bool PassKeyToControl(const QKeyEvent& event);

    TPopupClose FOnClose;
    QPointer<QWidget> FCurrentControl;
    QCalendarWidget* FMonthCalendarBegin;
    QCalendarWidget* FMonthCalendarEnd;
    QLabel* FlblDateBegin;
    QLabel* FlblDateEnd;
    QPushButton* FbtnCancel;
    QPushButton* FbtnConfirm;
    QTimer* Ftmr;
};

// The one shared popup, created on first use and freed when the application ends.
TDateRangeFrame* DateRangeFrame();
