/*
 * Builds one shared popup with two calendars and hands the chosen dates to a callback. Popup
 * stores the control and the callback, then places and shows the frame; a button click, a key or
 * the timer later hides it. The frame is hidden, not destroyed, so the calendars keep their last
 * selection between uses, while the stored control and callback are replaced at each Popup call.
 * An event filter on the frame and its children sees keys first and may pass them on to the
 * control.
 */
#include "shell/controls/DateTimeSelectFram.h"

#include "shell/frames/LumoConnect.h"
#include "shell/frames/LumoModuleUnload.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int HeaderHeight = 24;
constexpr int FooterHeight = 36;

// Becomes null by itself when the frame is deleted, so DateRangeFrame can tell that it must build
// a new one.
QPointer<TDateRangeFrame> GDateRangeFrame;

void FreeDateRangeFrame() { delete GDateRangeFrame.data(); }
} // namespace

TDateRangeFrame::TDateRangeFrame(QWidget* owner, TBaseFrameContext* context) : TBaseFrame(owner, context) {
    setWindowFlags(Qt::Popup);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* popup = new QFrame(this);
    popup->setObjectName(QStringLiteral("AdvSmoothPopup"));
    popup->setFrameShape(QFrame::Box);
    outer->addWidget(popup);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(10, 0, 10, 0);
    auto* header = new QLabel(QStringLiteral("日历"), popup);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setFixedHeight(HeaderHeight);
    header->setAlignment(Qt::AlignCenter);
    column->addWidget(header);

    auto* body = new QGridLayout;
    FlblDateBegin = new QLabel(QStringLiteral("开始日期"), popup);
    FlblDateBegin->setObjectName(QStringLiteral("lblDateBegin"));
    FlblDateEnd = new QLabel(QStringLiteral("结束日期"), popup);
    FlblDateEnd->setObjectName(QStringLiteral("lblDateEnd"));
    FMonthCalendarBegin = new QCalendarWidget(popup);
    FMonthCalendarBegin->setObjectName(QStringLiteral("MonthCalendarBegin"));
    FMonthCalendarEnd = new QCalendarWidget(popup);
    FMonthCalendarEnd->setObjectName(QStringLiteral("MonthCalendarEnd"));
    const QDate today = QDate::currentDate();
    FMonthCalendarBegin->setSelectedDate(today);
    FMonthCalendarEnd->setSelectedDate(today);
    body->addWidget(FlblDateBegin, 0, 0);
    body->addWidget(FlblDateEnd, 0, 1);
    body->addWidget(FMonthCalendarBegin, 1, 0);
    body->addWidget(FMonthCalendarEnd, 1, 1);
    column->addLayout(body, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    FbtnCancel = new QPushButton(QStringLiteral("取消"), popup);
    FbtnCancel->setObjectName(QStringLiteral("btnCancel"));
    FbtnCancel->setProperty("Tag", 0);
    FbtnConfirm = new QPushButton(QStringLiteral("确认"), popup);
    FbtnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    FbtnConfirm->setProperty("Tag", 1);
    footer->addWidget(FbtnCancel);
    footer->addWidget(FbtnConfirm);
    auto* footerBox = new QWidget(popup);
    footerBox->setFixedHeight(FooterHeight);
    footerBox->setLayout(footer);
    column->addWidget(footerBox);
    LumoConnect(FbtnCancel, &QPushButton::clicked, this, [this] { PopupButtonClick(0); });
    LumoConnect(FbtnConfirm, &QPushButton::clicked, this, [this] { PopupButtonClick(1); });

    // Keys reach a popup while it is up: those typed into an edit that takes text go to it.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The loop above reaches only children that exist by now, including the calendars' inner
    // widgets; a widget added later needs its own filter.
    installEventFilter(this);

    Ftmr = new QTimer(this);
    Ftmr->setObjectName(QStringLiteral("tmr"));
    Ftmr->setInterval(1000);
    LumoConnect(Ftmr, &QTimer::timeout, this, &TDateRangeFrame::TimerTick);
    // Runs for the frame's whole life, hidden or not, which is why TimerTick tests visibility
    // first.
    Ftmr->start();
}

QPushButton* TDateRangeFrame::ButtonByTag(int tag) const {
    return tag == 1 ? FbtnConfirm : tag == 0 ? FbtnCancel : nullptr;
}

// Centres the popup under the control's bottom edge: for a control 200 wide and a popup 500 wide,
// the left edge lies 150 left of the control's. Without a control the cursor position takes that
// place. adjustSize must come first, since width() is used for the centring.
void TDateRangeFrame::Popup(QWidget* control, TPopupClose onClose) {
    FCurrentControl = control;
    FOnClose = std::move(onClose);
    adjustSize();
    QPoint at = control ? control->mapToGlobal(QPoint(control->width() / 2, control->height())) : QCursor::pos();
    at.rx() -= width() / 2;
    move(at);
    show();
    raise();
}

void TDateRangeFrame::PopupButtonClick(int tag) {
    if (tag == 1 && FOnClose) {
        const QDate begin = FMonthCalendarBegin->selectedDate();
        const QDate end = FMonthCalendarEnd->selectedDate();
        // The callback runs while the popup is still up, and its sender is null if the control has
        // been destroyed meanwhile.
        FOnClose(FCurrentControl.data(), platform::TDateTime::FromDate(begin.year(), begin.month(), begin.day()),
                 platform::TDateTime::FromDate(end.year(), end.month(), end.day()));
    }
    hide();
}

// For a popup of 400 by 300, local x from -24 to 423 and y from -24 to 335 still count as inside.
bool TDateRangeFrame::CursorOutside(const QPoint& globalPos) const {
    // A margin around the popup, so a cursor just past the border does not close it.
    return !rect()
                .adjusted(-HeaderHeight, -HeaderHeight, HeaderHeight, FooterHeight)
                .contains(mapFromGlobal(globalPos));
}

void TDateRangeFrame::TimerTick() {
    // Stopping and restarting makes the next interval count from the end of this check.
    Ftmr->stop();
    if (isVisible() && CursorOutside(QCursor::pos()))
        hide();
    Ftmr->start();
}

bool TDateRangeFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible() && PassKeyToControl(*static_cast<QKeyEvent*>(event)))
        return true;
    return TBaseFrame::eventFilter(watched, event);
}

// Escape is consumed whatever the control is. Other keys are taken only for an enabled, writable
// edit, and only if they print or delete; arrows and Enter stay with the calendars.
bool TDateRangeFrame::PassKeyToControl(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) {
        hide();
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(FCurrentControl.data());
    const bool typing = (!event.text().isEmpty() && event.text().at(0).isPrint()) || event.key() == Qt::Key_Backspace ||
                        event.key() == Qt::Key_Delete;
    if (!edit || edit->isReadOnly() || !edit->isEnabled() || !typing)
        return false;
    // The user typing a range closes the calendar; the edit gets the key and the focus, and what
    // is typed replaces the range it showed.
    hide();
    // Focus and selection must be set before the key is sent: with everything selected, typing "5"
    // leaves just "5", and Backspace empties the edit.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat(), event.count());
    QCoreApplication::sendEvent(edit, &copy);
    return true;
}

// Each creation registers the cleanup again; a cleanup that finds the pointer already null deletes
// nothing.
TDateRangeFrame* DateRangeFrame() {
    if (!GDateRangeFrame) {
        GDateRangeFrame = CreateFrame<TDateRangeFrame>(nullptr, nullptr);
        LumoAddPostRoutine(FreeDateRangeFrame);
    }
    return GDateRangeFrame;
}
