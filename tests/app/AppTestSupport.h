#pragma once
// What the shell's window tests share: a temporary installation with the usual
// settings, scripted messages, the shell's windows defined, three test sound
// outputs, and small helpers to find and click controls.
#include "TestSupport.h"

#include <QByteArray>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a track with the given columns; returns its id.
  qint64 addTrack(const Row& values) const;
  QByteArray iniBytes() const;

  TempInstall inst;
  ScriptedMessages msgs;
};

template <class T>
T* child(QWidget* w, const char* name) {
  return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void click(QWidget* w);
// Selects the text of a box and types a new one over it.
void retype(QLineEdit* box, const QString& text);
QByteArray fileBytes(const QString& path);

// Watches one window by objectName: how often it was shown, and the values of
// its progress gauge `barStat` when it was hidden.
class WindowWatch : public QObject {
 public:
  explicit WindowWatch(const QString& name);
  ~WindowWatch() override;
  int shown = 0;
  int barMax = -1;
  int barValue = -1;
  QString title;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QString name_;
};
