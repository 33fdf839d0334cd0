#pragma once

#include <QString>
#include <QStyle>

class QDialog;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class TPngShapeButton;

// The layout the two own message forms share: a picture, the message beside it, a button row.
struct TLumoMessageFormParts {
    TPngShapeButton* Picture;
    QLabel* Message;
    QHBoxLayout* Buttons;
};
TLumoMessageFormParts BuildMessageForm(QDialog* form, QStyle::StandardPixmap picture, const QString& pictureName,
                                       const QString& messageName);
