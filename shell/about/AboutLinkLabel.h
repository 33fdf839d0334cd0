#pragma once

#include <QLabel>

// A label that acts as a link: hand cursor, purple under the mouse and blue otherwise; pressing
// the left button moves it one pixel right and down, releasing moves it back and emits Clicked.
class TAboutLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TAboutLinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetColor(const QColor& AColor);
    bool FPressed = false;
};
