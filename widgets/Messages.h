#pragma once
// Every message box, input box and file or folder dialog of the program goes
// through here, so that each keeps its exact text, title, icon and buttons and
// so that tests can answer them (a test that gets no answer it expected fails
// instead of hanging). A message without a title of its own shows "Quarnel".
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace msg {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

enum class Kind { Message, Input, OpenFile, SaveFile, Folder };

// What was asked, as a test sees it.
struct Asked {
  Kind kind = Kind::Message;
  QString text;     // message text, input prompt, dialog caption or folder instruction
  QString title;
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  QString start;    // default input text, start folder or file
  QString filter;   // file dialog filter
};

// What a test answers: a button, and for input boxes and dialogs the text or
// path (an empty optional means Cancel).
struct Reply {
  Answer answer = Answer::Ok;
  std::optional<QString> text;
};

QString programTitle();  // "Quarnel"

Answer box(const QString& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
           const QString& title = QString());
// Shorthands for the program's usual kinds.
void info(const QString& text, const QString& title = QString());
void exclamation(const QString& text, const QString& title = QString());
void critical(const QString& text, const QString& title = QString());
bool askYesNo(const QString& text, const QString& title = QString(), Icon icon = Icon::Question);

// Returns the typed text, or nothing when cancelled.
std::optional<QString> input(const QString& prompt, const QString& title = QString(),
                             const QString& defaultText = QString());
std::optional<QString> openFile(const QString& caption, const QString& startFolder,
                                const QString& filter);
// A file to write: the chosen path, or nothing when cancelled. With a suffix
// ("pdf"), a name that does not end in it gets it added (".pdf"), also when a
// test answers; the real dialog asks before a file is overwritten.
std::optional<QString> saveFile(const QString& caption, const QString& startPath, const QString& filter,
                                const QString& suffix = QString());
std::optional<QString> chooseFolder(const QString& instruction, const QString& startFolder);

// Tests: every question goes to the handler instead of a real dialog.
using Handler = std::function<Reply(const Asked&)>;
void setTestHandler(Handler h);
void clearTestHandler();
bool hasTestHandler();

// Parent window for real dialogs (the main window once it exists).
void setDialogParent(QWidget* w);

}  // namespace msg
