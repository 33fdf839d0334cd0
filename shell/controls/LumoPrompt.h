#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;

// Every modal box, form and file dialog of the prompt layer goes through RunPrompt, and a prompt
// handler, when one is set, answers instead of a human. Tests use it like this:
//
//   TLumoPromptScript prompts({IDYES});          // answers the first box with Yes
//   frame->acDel()->trigger();
//   QCOMPARE(prompts.Messages(), QStringList{"确认删除？"});
enum TLumoPromptKind {
    pkTaskDialog,  // a box the layer shows as a task dialog
    pkMessageBox,  // a standard message box
    pkInfoForm,    // TShowInfoMessageForm
    pkConfirmForm, // TShowConfrimMessageForm
    pkResultForm,  // TWriteResultForm
    pkOpenFile,    // open-file dialog: answer IDOK and set FileName, or IDCANCEL
    pkSaveFile,    // save-file dialog: FileName holds the proposed name
    pkPrintDialog  // the system's print dialog: answer IDOK to print, IDCANCEL not to
};

struct TLumoPrompt {
    TLumoPromptKind Kind = pkMessageBox;
    QString Caption;
    QString Message;
    QString Detail; // the result form's full message
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QList<int> Buttons; // button ids offered (IDOK, IDYES, ...)
    QString FileName;   // file dialogs: in and out
    QString DefaultExt;
    QString Filter;
    QDialog* Dialog = nullptr; // the built dialog, not yet shown
};

using TLumoPromptHandler = std::function<int(TLumoPrompt& prompt)>;

// Installs the handler (empty: real dialogs); returns the previous one.
TLumoPromptHandler SetPromptHandler(TLumoPromptHandler handler);

// Shows the dialog modally, or lets the handler answer. showDialog runs the dialog and returns the
// answer; focus returns to where it was.
int RunPrompt(TLumoPrompt& prompt, const std::function<int()>& showDialog);

// Whether the layer shows task dialogs (true) or falls back to its own forms and standard boxes.
bool TaskDialogAvailable();
void SetTaskDialogAvailable(bool value);

// The box shown as a task dialog: caption, icon id (81, 84, 98, 99 and their 104..107 twins) and
// common buttons (TDCBF_* bits); answers the id of the pressed button.
int RunTaskDialog(const QString& message, const QString& caption, int iconId, int commonButtons);
// A standard message box with MB_* flags; answers the id of the pressed button.
int RunMessageBox(const QString& message, const QString& caption, int flags);
// The same for a text the client composes itself, with nothing from a server in it: shown whole,
// without the bounds a box puts on texts from outside (LumoShownText.h).
int RunOwnTextMessageBox(const QString& message, const QString& caption, int flags);
// A standard message box with the given buttons and icon (used by the fallbacks).
int RunMessageBox(const QString& message, const QString& caption, const QList<int>& buttons, QMessageBox::Icon icon);
QMessageBox::Icon TaskIcon(int iconId);

// Records every prompt while it lives and answers them from a script; when the script is used up
// each prompt gets fallbackAnswer (IDOK by default; file dialogs keep their proposed name).
class TLumoPromptScript {
public:
    explicit TLumoPromptScript(QList<int> answers = {}, int fallbackAnswer = 1);
    ~TLumoPromptScript();
    TLumoPromptScript(const TLumoPromptScript&) = delete;
    TLumoPromptScript& operator=(const TLumoPromptScript&) = delete;

    // The file name the next file dialogs choose, in order.
    void AddFileName(const QString& fileName) { FFileNames << fileName; }

    const QList<TLumoPrompt>& Prompts() const { return FPrompts; }
    QStringList Messages() const;
    int Count() const { return int(FPrompts.size()); }

private:
    QList<int> FAnswers;
    int FFallbackAnswer;
    QStringList FFileNames;
    QList<TLumoPrompt> FPrompts;
    TLumoPromptHandler FPrevious;
};
