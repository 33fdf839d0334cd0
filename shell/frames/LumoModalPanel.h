#pragma once

#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>

class TWin8PanelCloseButton;

// Where a point of the panel lies, for moving and sizing it with the mouse.
enum TWin8HitArea {
    haClient,
    haCaption,
    haLeft,
    haTop,
    haRight,
    haBottom,
    haTopLeft,
    haTopRight,
    haBottomLeft,
    haBottomRight
};

// The caption panel that holds a modal frame: a title strip with a close button, movable by its
// free areas and sizable by its edges and corners.
class TWin8Panel : public QFrame {
    Q_OBJECT

public:
    explicit TWin8Panel(QWidget* parent = nullptr);

    bool AllowMove() const { return FAllowMove; }
    void SetAllowMove(bool value);
    bool AllowSize() const { return FAllowSize; }
    void SetAllowSize(bool value);
    bool ShowSizeGrip() const { return FShowSizeGrip; }
    void SetShowSizeGrip(bool value);
    const QFont& CaptionFont() const { return FCaptionFont; }
    void SetCaptionFont(const QFont& value);
    const QIcon& Icon() const { return FIcon; }
    void SetIcon(const QIcon& value);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);

    // Places the widget in the panel, filling it inside the title strip and the margins.
    void SetContent(QWidget* content);
    QWidget* CloseButton() const;
    int BevelWidth() const { return FBevelWidth; }
    // The area under a point in panel coordinates.
    TWin8HitArea HitTest(const QPoint& pos) const;

signals:
    void CloseButtonClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateCursor(TWin8HitArea area);

    bool FAllowMove = false;
    bool FAllowSize = false;
    bool FShowSizeGrip = false;
    QFont FCaptionFont;
    QIcon FIcon;
    QString FCaption;
    int FBevelWidth = 1;
    TWin8PanelCloseButton* FCloseButton = nullptr;
    TWin8HitArea FDragArea = haClient;
    QPoint FDragStart;
    QRect FDragGeometry;
};
