#pragma once

#include <QLineEdit>

class QToolButton;

// The edit with a button at its right end. Its button-state refresh (UpdateButtonState, run
// whenever the edit is enabled or disabled or its read-only state changes) enables the button
// when the edit is enabled and not read-only.
class TEditButton : public QLineEdit {
    Q_OBJECT
public:
    // The tag that asks for the search glyph on the button.
    static constexpr int kSearchGlyphTag = 1001;

    explicit TEditButton(QWidget* parent = nullptr);

    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    QToolButton* Button() const { return FButton; }
    void SetReadOnly(bool value);
    void UpdateButtonState();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButton();

    int FTag = 0;
    QToolButton* FButton;
};

// While installed, every refresh of a TEditButton whose Tag is 1001 then loads the program's
// bitmap resource "EBSEARCH" into the button's glyph.
void InstallAdvEditBtnPatch();
void RemoveAdvEditBtnPatch();
bool AdvEditBtnPatchInstalled();
// The search glyph (the resource "EBSEARCH").
QPixmap LumoSearchGlyph();
