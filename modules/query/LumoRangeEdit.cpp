/*
 * Keeps a chosen date range next to the text that shows it, with the tag telling whether the range
 * counts. Confirming the popup leads to SetRange, while a left click is only signalled.
 */
#include "modules/query/LumoRangeEdit.h"

#include "modules/query/LumoQueryFrameUtils.h"
#include "shell/controls/DateTimeSelectFram.h"
#include "shell/controls/LumoModuleWidgets.h"

#include <QMouseEvent>
#include <QPalette>

TLumoRangeEdit::TLumoRangeEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    LumoModuleWidgets::SetTag(this, 0);
}

bool TLumoRangeEdit::HasRange() const { return LumoModuleWidgets::Tag(this) == 1; }

void TLumoRangeEdit::SetRange(platform::TDateTime ABegin, platform::TDateTime AEnd) {
    FBeginDate = ABegin;
    FEndDate = AEnd;
    const QString text = LumoQueryFrameUtils::RangeText(ABegin, AEnd);
    setText(text);
    setToolTip(text);
    LumoModuleWidgets::SetTag(this, 1);
    QPalette p = palette();
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    // Emitted last, so that slots already see the new dates, text and tag.
    emit rangeChosen();
}

// The stored dates are left as they were, so they mean something only while HasRange is true;
// rangeChosen is not emitted.
void TLumoRangeEdit::ResetRange(const QString& AText) {
    LumoModuleWidgets::SetTag(this, 0);
    setToolTip(QString());
    setText(AText);
}

void TLumoRangeEdit::PopupRange() {
    DateRangeFrame()->Popup(
        this, [this](QObject*, platform::TDateTime begin, platform::TDateTime end) { SetRange(begin, end); });
}

void TLumoRangeEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
