/*
 * Implements the window-level helpers: a message handler that records each question and replays
 * queued replies in order, environment variables that send printing into a temporary folder, and a
 * step runner on the application's event loop. ScriptedMessages holds the handler, and PrinterSeam
 * holds the variables, for as long as each object lives.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

ScriptedMessages::ScriptedMessages() {
  msg::setTestHandler([this](const msg::Asked& a) {
    asked_.push_back(a);
    if (replies_.empty()) {
      msg::Reply r;
      // With nothing queued, an Ok box gets Ok, YesNo or YesNoCancel gets No, and any other button
      // set gets Cancel.
      r.answer = a.buttons == msg::Buttons::Ok ? msg::Answer::Ok
                 : (a.buttons == msg::Buttons::YesNo || a.buttons == msg::Buttons::YesNoCancel)
                     ? msg::Answer::No
                     : msg::Answer::Cancel;
      return r;
    }
    msg::Reply r = replies_.front();
    replies_.pop_front();
    return r;
  });
}

ScriptedMessages::~ScriptedMessages() { msg::clearTestHandler(); }

ScriptedMessages& ScriptedMessages::answer(msg::Answer a) {
  replies_.push_back({a, std::nullopt});
  return *this;
}

ScriptedMessages& ScriptedMessages::answerText(const QString& text) {
  replies_.push_back({msg::Answer::Ok, text});
  return *this;
}

QStringList ScriptedMessages::texts() const {
  QStringList out;
  for (const auto& a : asked_) out << a.text;
  return out;
}

bool ScriptedMessages::sawText(const QString& text) const { return texts().contains(text); }

PrinterSeam::PrinterSeam(const QString& printers, bool withFolder) {
  qputenv("QUARNEL_PRINTERS", printers.toUtf8());
  // Without a folder, jobs are pointed at a path under /nonexistent.
  qputenv("QUARNEL_PRINT_OUT", withFolder ? dir_.path().toUtf8() : QByteArray("/nonexistent/quarnel-print-out"));
}

PrinterSeam::~PrinterSeam() {
  qunsetenv("QUARNEL_PRINTERS");
  qunsetenv("QUARNEL_PRINT_OUT");
}

QStringList PrinterSeam::jobs() const {
  return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int stepsBeforeTheEnd(const std::vector<std::function<void()>>& steps) {
  int ran = 0;
  bool stillRunning = false;
  QTimer next, after;
  next.setSingleShot(true);
  after.setSingleShot(true);
  QObject::connect(&next, &QTimer::timeout, [&] {
    steps[static_cast<size_t>(ran++)]();
    // Each step starts 20 ms after the one before it; after the last step, one second passes
    // before the loop is stopped and -1 returned.
    if (static_cast<size_t>(ran) < steps.size()) next.start(20);
    else after.start(1000);
  });
  // exit(), not quit(): it ends the loop without asking the windows to close.
  QObject::connect(&after, &QTimer::timeout, [&] {
    stillRunning = true;
    QCoreApplication::exit(0);
  });
  // With no steps, the loop never runs.
  if (steps.empty()) return 0;
  next.start(20);
  QApplication::exec();
  return stillRunning ? -1 : ran;
}
