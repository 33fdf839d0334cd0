#pragma once

#include "platform/rtl/DateTime.h"

#include <QLineEdit>

class QMouseEvent;

// A read-only edit that shows a chosen date range and reports clicks (the range edits of the
// query frames).
class TLumoRangeEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TLumoRangeEdit(QWidget* parent = nullptr);

    // Tag 1 while a range is chosen.
    bool HasRange() const;
    platform::TDateTime BeginDate() const { return FBeginDate; }
    platform::TDateTime EndDate() const { return FEndDate; }
    // Shows "[begin]~[end]" as text and hint, tag 1, black text.
    void SetRange(platform::TDateTime ABegin, platform::TDateTime AEnd);
    // Tag 0, hint empty, the given text.
    void ResetRange(const QString& AText = {});
    // Pops the shared date-range popup below the edit; its confirmation sets the range.
    void PopupRange();

signals:
    void clicked();
    void rangeChosen();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    platform::TDateTime FBeginDate;
    platform::TDateTime FEndDate;
};
