#pragma once

#include <QLineEdit>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// An edit that shows a grey start hint while it is empty and does not have the focus.
class THintEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit THintEdit(QWidget* parent = nullptr);

    const QString& StartHint() const { return FStartHint; }
    // Also becomes the tool tip when that is empty.
    void SetStartHint(const QString& value);
    TAlignment StartAlignment() const { return FStartAlignment; }
    void SetStartAlignment(TAlignment value);

    bool HintVisible() const;
    // Where the hint is drawn.
    QRect HintRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString FStartHint;
    TAlignment FStartAlignment = taRightJustify;
};
