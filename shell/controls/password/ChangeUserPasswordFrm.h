#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QPushButton;

// What the password rule says of a new password.
enum TLumoPasswordVerdict {
    pvTooShort, // fewer than 8 characters
    pvMissing,  // no digit, no ASCII letter or no ASCII special character
    pvValid
};
// At least 8 characters with a digit (0-9), an ASCII letter and a special character from the
// ASCII ranges 33..47, 58..64, 91..96 and 123..126; blanks and other characters count as none.
TLumoPasswordVerdict CheckUserPassword(const QString& APassword);

// The change-password dialog of a normal (non-domain) user: the new password twice, checked
// against the rule on every change of its text (typed or pasted) and again on confirm, then sent
// through the older API's user manager. Domain users change their password on the sign-on
// server's page instead, which the main form opens.
class TChangeUserPasswordForm : public QDialog {
    Q_OBJECT
public:
    // Sends the new password for a user id; answers the server's Result. By default the older
    // API's user manager; server failures raise out of it.
    using TPasswordChanger = std::function<bool(int AUserId, const QString& APassword)>;

    explicit TChangeUserPasswordForm(QWidget* parent = nullptr);

    // Shows the dialog modally (without owner unless one is given); true when the password was
    // changed (the dialog closed with OK).
    static bool Execute(QWidget* parent = nullptr);

    void SetPasswordChanger(TPasswordChanger AChanger) { FChanger = std::move(AChanger); }

    QLineEdit* edtPassword() const { return FPassword; }
    QLineEdit* edtConfirmPassword() const { return FConfirm; }
    QLabel* LabelPasswordHint() const { return FHint; }
    QPushButton* btnConfim() const { return FConfirmButton; }
    QPushButton* btnCancel() const { return FCancelButton; }
    QAction* actConfirm() const { return FActConfirm; }
    QAction* actCancel() const { return FActCancel; }
    // What actConfirm runs; server failures raise out of it and the form stays open.
    void Confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Applies the rule to the current text; true when it holds.
    bool CheckPassword();
    void ShowHint(const QString& AText, const QColor& AColor);

    QLineEdit* FPassword = nullptr;
    QLineEdit* FConfirm = nullptr;
    QLabel* FHint = nullptr;
    QPushButton* FConfirmButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QActionGroup* FacMain = nullptr;
    QAction* FActConfirm = nullptr;
    QAction* FActCancel = nullptr;
    TPasswordChanger FChanger;
};
