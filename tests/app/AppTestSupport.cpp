/*
 * Prepares each shell test's installation, settings, windows and three test sound outputs, and
 * undoes them afterwards. Also gives helpers that click, retype and read files. WindowWatch
 * filters every application event while it lives and keeps counts and values for the one window it
 * is named for.
 */
#include "AppTestSupport.h"

#include "app/AppWindows.h"
#include "app/WaveOut.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTest>

void ShellTest::SetUp() {
  // The default ini is written before it is loaded, so the settings come from that file.
  inst.writeDefaultIni();
  inst.loadSettings();
  defineAppWindows();
  waveout::setTestDevices(QStringList{"Speakers", "Headphones", "HDMI"});
}

void ShellTest::TearDown() {
  WindowRegistry::instance().closeAll();
  waveout::setTestDevices(std::nullopt);
  // Settings are reset so one test's changes do not reach the next.
  settings() = Settings();
}

qint64 ShellTest::addTrack(const Row& values) const { return inst.open("quarnel.mdb").insert("Audio", values); }

QByteArray ShellTest::iniBytes() const { return fileBytes(inst.iniPath()); }

void click(QWidget* w) {
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton);
}

void retype(QLineEdit* box, const QString& text) {
  ASSERT_NE(box, nullptr);
  box->setFocus();
  // Ctrl+A then Delete empty the box before the new text is typed.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  // A missing or unreadable file gives an empty array.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

WindowWatch::WindowWatch(const QString& name) : name_(name) { qApp->installEventFilter(this); }
WindowWatch::~WindowWatch() { qApp->removeEventFilter(this); }

bool WindowWatch::eventFilter(QObject* o, QEvent* e) {
  if (o->objectName() == name_ && o->isWidgetType()) {
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::Show) {
      ++shown;
      title = w->windowTitle();
    } else if (e->type() == QEvent::Hide) {
      // Read on Hide, so the values are those the window held as it went away.
      if (auto* bar = w->findChild<QProgressBar*>(QStringLiteral("barStat"))) {
        barMax = bar->maximum();
        barValue = bar->value();
      }
    }
  }
  // Returning false lets every event go on to its target.
  return false;
}
