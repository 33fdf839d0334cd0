#pragma once

#include <QPlainTextEdit>

// The system's memo: a grey text hint while it is empty, unfocused, enabled and editable; a
// read-only memo shows no caret.
class TMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

    const QString& TextHint() const { return FTextHint; }
    void SetTextHint(const QString& value);

    bool HintVisible() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString FTextHint;
};
