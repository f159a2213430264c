#pragma once
// Test helpers for the windows: scripted answers for every message box, the
// printers as a test wants them, and the program's event loop run step by
// step. The helpers below the windows and the hanging catalogue reader come
// along.
#include "CoreTestSupport.h"
#include "HangingReaderSeam.h"
#include "widgets/Messages.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

// Answers message boxes, input boxes and dialogs in order; records every question.
// A question without a queued answer gets the default (Ok / No / Cancel) and is
// recorded, so a test never hangs.
class ScriptedMessages {
 public:
  ScriptedMessages();
  ~ScriptedMessages();
  ScriptedMessages& answer(msg::Answer a);
  ScriptedMessages& answerText(const QString& text);  // an input box or dialog: Ok with this text
  const std::vector<msg::Asked>& asked() const { return asked_; }
  QStringList texts() const;
  bool sawText(const QString& text) const;
  void clear() { asked_.clear(); }

 private:
  std::deque<msg::Reply> replies_;
  std::vector<msg::Asked> asked_;
};

// The printers as the program sees them for the life of the object: the
// names given (none: no printer at all), each job written as a PDF file into
// a folder of its own (jobs()).
class PrinterSeam {
 public:
  explicit PrinterSeam(const QString& printers, bool withFolder = true);
  ~PrinterSeam();
  QString folder() const { return dir_.path(); }
  QStringList jobs() const;  // the files in the folder, by name
 private:
  QTemporaryDir dir_;
};

// Runs the program's event loop, as the program's main does, and each step in
// it in turn, once the events of the one before are handled. Returns how many
// steps had run when the program ended by itself (as it does when its last
// window closes), or -1 when it still ran after the last step.
int stepsBeforeTheEnd(const std::vector<std::function<void()>>& steps);
