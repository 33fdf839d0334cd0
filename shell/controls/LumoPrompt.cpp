/*
 * Asks the user a question through a message box and returns the answer as an id number. The Run
 * functions for boxes turn flags or ids into a button list and an icon, ShowBox builds the box and
 * a TLumoPrompt describing it, and RunPrompt either hands that to the installed handler or shows
 * the dialog. TLumoPromptScript installs such a handler to answer from a prepared list and record
 * each prompt. The handler is one shared slot, so it affects every prompt that goes through
 * RunPrompt.
 */
#include "shell/controls/LumoPrompt.h"

#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoShownText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {
TLumoPromptHandler& Handler() {
    static TLumoPromptHandler handler;
    return handler;
}
bool GTaskDialogAvailable = true;

struct TButtonId {
    int Id;
    QMessageBox::StandardButton Button;
};
const TButtonId ButtonIds[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},       {IDCLOSE, QMessageBox::Close},
};

QMessageBox::StandardButton ButtonOf(int id) {
    for (const TButtonId& b : ButtonIds)
        if (b.Id == id)
            return b.Button;
    return QMessageBox::Ok;
}

int IdOf(QMessageBox::StandardButton button) {
    for (const TButtonId& b : ButtonIds)
        if (b.Button == button)
            return b.Id;
    return IDCANCEL;
}

// The order follows this table, not the caller: 0x0C (No and Cancel) gives IDNO, IDCANCEL, and 0
// gives IDOK alone.
QList<int> TaskButtons(int commonButtons) {
    QList<int> buttons;
    const std::pair<int, int> bits[] = {{TDCBF_OK_BUTTON, IDOK},       {TDCBF_YES_BUTTON, IDYES},
                                        {TDCBF_NO_BUTTON, IDNO},       {TDCBF_CANCEL_BUTTON, IDCANCEL},
                                        {TDCBF_RETRY_BUTTON, IDRETRY}, {TDCBF_CLOSE_BUTTON, IDCLOSE}};
    for (const auto& [bit, id] : bits)
        if (commonButtons & bit)
            buttons << id;
    if (buttons.isEmpty())
        buttons << IDOK;
    return buttons;
}

QList<int> MessageBoxButtons(int flags) {
    // 0x34 splits into button set 0x04 (Yes and No) and icon 0x30 (warning); bits above the low
    // eight are ignored.
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

QMessageBox::Icon MessageBoxIcon(int flags) {
    switch (flags & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The answer when the box is closed without a button: Cancel, else No, else the only button.
int EscapeAnswer(const QList<int>& buttons) {
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    if (buttons.contains(IDNO))
        return IDNO;
    // Abort, Retry, Ignore has neither Cancel nor No, so closing that box answers IDCANCEL, an id
    // none of its buttons carries.
    return buttons.size() == 1 ? buttons.first() : IDCANCEL;
}

// Whether the box's texts may come from outside (a server's message) or are the client's own.
enum TBoxText { btOutside, btOwn };

int ShowBox(TLumoPromptKind kind, const QString& wholeMessage, const QString& wholeCaption, const QList<int>& buttons,
            QMessageBox::Icon icon, TBoxText text = btOutside) {
    // Messages often carry a server's text: the box shows a bounded part of it. A text the client
    // composes itself is shown whole.
    const QString message = text == btOwn ? wholeMessage : LumoShownMessage(wholeMessage);
    const QString caption = text == btOwn ? wholeCaption : LumoShownLabel(wholeCaption);
    QMessageBox box(icon, caption, message, QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    for (int id : buttons)
        box.addButton(ButtonOf(id));
    const int escape = EscapeAnswer(buttons);
    // The lookup gives null when the escape answer is not among the buttons; Qt then picks an
    // escape button by its own rules.
    if (QAbstractButton* b = box.button(ButtonOf(escape)))
        box.setEscapeButton(b);
    TLumoPrompt prompt;
    prompt.Kind = kind;
    prompt.Caption = caption;
    prompt.Message = message;
    prompt.Icon = icon;
    prompt.Buttons = buttons;
    // Points at a local, so a handler may use it only until RunPrompt returns.
    prompt.Dialog = &box;
    return RunPrompt(prompt, [&box, escape] {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        return clicked ? IdOf(box.standardButton(clicked)) : escape;
    });
}
} // namespace

TLumoPromptHandler SetPromptHandler(TLumoPromptHandler handler) {
    // Taken out before the new one goes in, so the caller can put it back later; an empty handler
    // brings the real dialogs back.
    TLumoPromptHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

int RunPrompt(TLumoPrompt& prompt, const std::function<int()>& showDialog) {
    // With a handler installed showDialog is never called, so no dialog opens and the focus is not
    // touched here.
    if (Handler())
        return Handler()(prompt);
    // Both widgets may be destroyed while the dialog runs its own event loop; QPointer then turns
    // null and the step below is skipped.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> owner = QApplication::activeWindow();
    const int answer = showDialog();
    if (owner)
        owner->activateWindow();
    if (focus)
        focus->setFocus();
    return answer;
}

bool TaskDialogAvailable() { return GTaskDialogAvailable; }

void SetTaskDialogAvailable(bool value) { GTaskDialogAvailable = value; }

QMessageBox::Icon TaskIcon(int iconId) {
    switch (iconId) {
    case 81:
    case 106:
        return QMessageBox::Information;
    case 84:
    case 107:
        return QMessageBox::Warning;
    case 98:
    case 105:
        return QMessageBox::Critical;
    case 99:
    case 104:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

int RunTaskDialog(const QString& message, const QString& caption, int iconId, int commonButtons) {
    return ShowBox(pkTaskDialog, message, caption, TaskButtons(commonButtons), TaskIcon(iconId));
}

int RunMessageBox(const QString& message, const QString& caption, int flags) {
    return ShowBox(pkMessageBox, message, caption, MessageBoxButtons(flags), MessageBoxIcon(flags));
}

int RunOwnTextMessageBox(const QString& message, const QString& caption, int flags) {
    return ShowBox(pkMessageBox, message, caption, MessageBoxButtons(flags), MessageBoxIcon(flags), btOwn);
}

int RunMessageBox(const QString& message, const QString& caption, const QList<int>& buttons, QMessageBox::Icon icon) {
    return ShowBox(pkMessageBox, message, caption, buttons, icon);
}

TLumoPromptScript::TLumoPromptScript(QList<int> answers, int fallbackAnswer)
    : FAnswers(std::move(answers)), FFallbackAnswer(fallbackAnswer) {
    // The handler captures this, so the script must stay at one address until its destructor takes
    // the handler out.
    FPrevious = SetPromptHandler([this](TLumoPrompt& prompt) {
        int answer = FAnswers.isEmpty() ? FFallbackAnswer : FAnswers.takeFirst();
        // File prompts also need a name: opening with none left turns the answer into IDCANCEL,
        // though the scripted answer is used up; saving keeps the name already in the prompt.
        if (prompt.Kind == pkOpenFile || prompt.Kind == pkSaveFile) {
            if (!FFileNames.isEmpty())
                prompt.FileName = FFileNames.takeFirst();
            else if (prompt.Kind == pkOpenFile)
                answer = IDCANCEL;
        }
        TLumoPrompt record = prompt;
        // The record outlives the dialog, so the pointer is cleared before it is stored.
        record.Dialog = nullptr;
        FPrompts << record;
        return answer;
    });
}

// Nested scripts have to be destroyed in reverse order: ending the outer one first would leave the
// inner one's destructor to put back a handler whose script is gone.
TLumoPromptScript::~TLumoPromptScript() { SetPromptHandler(std::move(FPrevious)); }

QStringList TLumoPromptScript::Messages() const {
    QStringList messages;
    for (const TLumoPrompt& prompt : FPrompts)
        messages << prompt.Message;
    return messages;
}
