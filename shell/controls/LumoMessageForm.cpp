/*
 * Builds the common skeleton of a message dialog and hands back the parts its caller still fills
 * in: the label has no text yet and the button row holds only a stretch.
 */
#include "shell/controls/LumoMessageForm.h"

#include "shell/controls/PngShapeButton.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TLumoMessageFormParts BuildMessageForm(QDialog* form, QStyle::StandardPixmap picture, const QString& pictureName,
                                       const QString& messageName) {
    form->setMinimumWidth(360);
    auto* root = new QVBoxLayout(form);
    auto* body = new QHBoxLayout;
    root->addLayout(body);
    auto* pictureButton = new TPngShapeButton(form);
    pictureButton->setObjectName(pictureName);
    pictureButton->SetPngImage(form->style()->standardIcon(picture).pixmap(32, 32));
    pictureButton->SetTransparent(true);
    pictureButton->setFixedSize(40, 40);
    pictureButton->setFocusPolicy(Qt::NoFocus);
    body->addWidget(pictureButton, 0, Qt::AlignTop);
    auto* message = new QLabel(form);
    message->setObjectName(messageName);
    // Markup in a message is shown as typed, not rendered.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    root->addLayout(buttons);
    // The form owns the widgets and layouts, so the returned pointers are valid only while it
    // lives.
    return {pictureButton, message, buttons};
}
