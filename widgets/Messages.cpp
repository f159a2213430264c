/*
 * Routes message boxes, input boxes and file or folder dialogs either to a test handler or to a
 * real Qt dialog. Each public function first checks handler(). When one is set, it builds an Asked
 * record, calls the handler and turns the Reply into its own result, so no dialog opens. Otherwise
 * it builds the Qt dialog, parents it through dialogParent, and turns Qt's result back into an
 * Answer or an optional text. The handler and the dialog parent are function-local statics, so a
 * change applies to every later question.
 */
#include "widgets/Messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace msg {
namespace {

// The static is created on first use, so it exists whatever the order in which files are
// initialised. An empty std::function means that no test handler is set.
Handler& handler() {
  static Handler h;
  return h;
}

// A QPointer becomes null once the stored window is destroyed, so dialogParent never hands out a
// dangling parent.
QPointer<QWidget>& parentWidget() {
  static QPointer<QWidget> p;
  return p;
}

// The active window wins, so a dialog opened from a secondary window stays above it. With none
// active, the stored parent is used, and it may be null.
QWidget* dialogParent() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  return parentWidget();
}

// Icon::None falls out of the switch and gives NoIcon.
QMessageBox::Icon toQt(Icon i) {
  switch (i) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

QString titleOr(const QString& t) { return t.isEmpty() ? programTitle() : t; }

// Adds ".suffix" unless the path already ends in it, ignoring case. With "pdf", "report" gives
// "report.pdf" and "Report.PDF" stays as it is. An empty suffix leaves the path unchanged.
QString withSuffix(const QString& path, const QString& suffix) {
  if (suffix.isEmpty()) return path;
  const QString dotted = QLatin1Char('.') + suffix;
  return path.endsWith(dotted, Qt::CaseInsensitive) ? path : path + dotted;
}

}  // namespace

QString programTitle() { return QStringLiteral("Quarnel"); }

void setTestHandler(Handler h) { handler() = std::move(h); }
void clearTestHandler() { handler() = nullptr; }
bool hasTestHandler() { return static_cast<bool>(handler()); }
void setDialogParent(QWidget* w) { parentWidget() = w; }

Answer box(const QString& text, Icon icon, Buttons buttons, const QString& title) {
  if (handler()) {
    Asked a{Kind::Message, text, titleOr(title), icon, buttons, {}, {}};
    // For a message only the reply's button counts; its text is ignored.
    return handler()(a).answer;
  }
  // The box starts without buttons; the switch below gives it exactly the set that was asked for.
  QMessageBox mb(toQt(icon), titleOr(title), text, QMessageBox::NoButton, dialogParent());
  mb.setTextFormat(Qt::PlainText);  // outside text is never rich text
  switch (buttons) {
    case Buttons::Ok: mb.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
      mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case Buttons::RetryCancel: mb.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
  }
  switch (mb.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Retry: return Answer::Retry;
    // Any other result, such as Ok or closing a box with no matching button, reads as No for a
    // Yes/No box and as Ok for the others.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
  }
}

void info(const QString& text, const QString& title) { box(text, Icon::Information, Buttons::Ok, title); }
void exclamation(const QString& text, const QString& title) {
  box(text, Icon::Exclamation, Buttons::Ok, title);
}
void critical(const QString& text, const QString& title) { box(text, Icon::Critical, Buttons::Ok, title); }
bool askYesNo(const QString& text, const QString& title, Icon icon) {
  return box(text, icon, Buttons::YesNo, title) == Answer::Yes;
}

std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) {
  if (handler()) {
    Asked a{Kind::Input, prompt, titleOr(title), Icon::None, Buttons::OkCancel, defaultText, {}};
    Reply r = handler()(a);
    // Only Cancel means nothing. Any other answer returns the reply's optional text as it is, so
    // an empty optional also means nothing.
    if (r.answer == Answer::Cancel) return std::nullopt;
    return r.text;
  }
  bool ok = false;
  QString s = QInputDialog::getText(dialogParent(), titleOr(title), prompt, QLineEdit::Normal,
                                    defaultText, &ok);
  // ok is false only when the dialog is rejected, so an accepted empty text comes back as an empty
  // string, unlike the file dialogs.
  if (!ok) return std::nullopt;
  return s;
}

std::optional<QString> openFile(const QString& caption, const QString& startFolder, const QString& filter) {
  if (handler()) {
    Asked a{Kind::OpenFile, caption, titleOr(caption), Icon::None, Buttons::OkCancel, startFolder, filter};
    Reply r = handler()(a);
    // An empty path from the handler counts as Cancel, as an empty result from the real dialog
    // does.
    if (r.answer == Answer::Cancel || !r.text || r.text->isEmpty()) return std::nullopt;
    return r.text;
  }
  // Qt's own dialog matches the filter's patterns without regard to case
  // ("*.MP3" lists "song.mp3"), which a desktop's native dialog may not do.
  QString f = QFileDialog::getOpenFileName(dialogParent(), caption, startFolder, filter, nullptr,
                                           QFileDialog::DontUseNativeDialog);
  if (f.isEmpty()) return std::nullopt;
  return f;
}

std::optional<QString> saveFile(const QString& caption, const QString& startPath, const QString& filter,
                                const QString& suffix) {
  if (handler()) {
    Asked a{Kind::SaveFile, caption, titleOr(caption), Icon::None, Buttons::OkCancel, startPath, filter};
    Reply r = handler()(a);
    if (r.answer == Answer::Cancel || !r.text || r.text->isEmpty()) return std::nullopt;
    // The suffix is added to a test's answer too, so a test sees the same path a user would get.
    return withSuffix(*r.text, suffix);
  }
  QFileDialog dialog(dialogParent(), caption, startPath, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // setDefaultSuffix only fills in a name that has no suffix at all. withSuffix below also covers
  // a name with another suffix: "notes.txt" becomes "notes.txt.pdf".
  if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString f = dialog.selectedFiles().first();
  if (f.isEmpty()) return std::nullopt;
  return withSuffix(f, suffix);
}

std::optional<QString> chooseFolder(const QString& instruction, const QString& startFolder) {
  if (handler()) {
    // No title is passed in, so the handler sees the program title.
    Asked a{Kind::Folder, instruction, titleOr(QString()), Icon::None, Buttons::OkCancel, startFolder, {}};
    Reply r = handler()(a);
    if (r.answer == Answer::Cancel || !r.text || r.text->isEmpty()) return std::nullopt;
    return r.text;
  }
  QString f = QFileDialog::getExistingDirectory(dialogParent(), instruction, startFolder);
  if (f.isEmpty()) return std::nullopt;
  return f;
}

}  // namespace msg
