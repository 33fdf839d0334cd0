/*
 * Keeps a square tool button at the right end of a line edit and, through a process-wide flag,
 * decides whether refreshing that button also loads the search glyph. Construction, SetReadOnly
 * and enabled changes end in UpdateButtonState, while resizing ends in PlaceButton. Setting the
 * flag or the tag refreshes nothing by itself.
 */
#include "shell/controls/patches/LumoAdvEditBtn.h"

#include <QEvent>
#include <QPixmap>
#include <QToolButton>

#include <atomic>

namespace {
std::atomic<bool> gInstalled{false};
}

TEditButton::TEditButton(QWidget* parent) : QLineEdit(parent), FButton(new QToolButton(this)) {
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->setCursor(Qt::ArrowCursor);
    FButton->setAutoRaise(true);
    PlaceButton();
    UpdateButtonState();
}

void TEditButton::SetReadOnly(bool value) {
    setReadOnly(value);
    UpdateButtonState();
}

void TEditButton::UpdateButtonState() {
    FButton->setEnabled(isEnabled() && !isReadOnly());
    if (gInstalled.load() && FTag == kSearchGlyphTag)
        FButton->setIcon(QIcon(LumoSearchGlyph()));
}

void TEditButton::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateButtonState();
}

void TEditButton::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceButton();
}

void TEditButton::PlaceButton() {
    const int side = height();
    FButton->setGeometry(width() - side, 0, side, side);
    // The right margin equals the button's width, which keeps text from running under it: at 200
    // by 24 the button starts at x 176 and the margin is 24.
    setTextMargins(0, 0, side, 0);
}

void InstallAdvEditBtnPatch() { gInstalled = true; }

void RemoveAdvEditBtnPatch() { gInstalled = false; }

bool AdvEditBtnPatchInstalled() { return gInstalled.load(); }

QPixmap LumoSearchGlyph() { return QPixmap(QStringLiteral(":/EBSEARCH")); }
