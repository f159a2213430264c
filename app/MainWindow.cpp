#include "app/MainWindow.h"

#include "app/CheckNum.h"
#include "data/Databases.h"
#include "data/EarlierPendingRecords.h"
#include "data/Outbox.h"
#include "widgets/ErrorReport.h"
#include "core/FileUtility.h"
#include "widgets/Icons.h"
#include "core/IniFile.h"
#include "widgets/Messages.h"
#include "core/ProgramEnd.h"
#include "core/Settings.h"
#include "widgets/CloseAfterRun.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <memory>

namespace {
std::function<void()>& quitHandler() {
  static std::function<void()> h;
  return h;
}
}  // namespace

void MainWindow::setQuitHandler(std::function<void()> h) { quitHandler() = std::move(h); }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(wnd::kMain);
  setWindowTitle(QStringLiteral("Quarnel"));
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("mdiArea"));
  mdi_->setBackground(palette().brush(QPalette::Dark));
  // A window shown over the maximised track list keeps its own size.
  mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  setCentralWidget(mdi_);
  WindowRegistry::instance().setMdiArea(mdi_);
  msg::setDialogParent(this);

  tlbMain_ = new QToolBar(this);
  tlbMain_->setObjectName(QStringLiteral("tlbMain"));
  tlbMain_->setMovable(false);
  // The toolbar always stays: no menu offers to hide it.
  tlbMain_->setContextMenuPolicy(Qt::PreventContextMenu);
  tlbMain_->toggleViewAction()->setVisible(false);
  tlbMain_->setIconSize(QSize(32, 32));
  addToolBar(Qt::TopToolBarArea, tlbMain_);

  struct ButtonDef {
    const char* tip;
    QIcon icon;
  };
  const auto standard = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
  const ButtonDef defs[] = {
      {"Tracks bewerken", standard(QStyle::SP_FileDialogDetailedView)},
      {"Conflictdatabase", standard(QStyle::SP_MessageBoxWarning)},
      {"Statistieken", icons::chart()},
      {"Synchronisatie", standard(QStyle::SP_BrowserReload)},
      {"Instellingen", standard(QStyle::SP_FileDialogContentsView)},
      {"Informatie over dit programma", standard(QStyle::SP_MessageBoxInformation)},
      {"Verlaat dit programma", standard(QStyle::SP_DialogCloseButton)},
  };
  for (int i = 0; i < 7; ++i) {
    auto* a = new QAction(defs[i].icon, QString::fromUtf8(defs[i].tip), this);
    a->setObjectName(QStringLiteral("tlbMainButton%1").arg(i + 1));
    a->setToolTip(QString::fromUtf8(defs[i].tip));
    connect(a, &QAction::triggered, this, [this, i] { buttonClick(i + 1); });
    tlbMain_->addAction(a);
    buttons_ << a;
  }
}

MainWindow::~MainWindow() {
  WindowRegistry::instance().closeAll();
  WindowRegistry::instance().setMdiArea(nullptr);
  msg::setDialogParent(nullptr);
}

QAction* MainWindow::button(int index) const {
  return (index >= 1 && index <= buttons_.size()) ? buttons_[index - 1] : nullptr;
}

void MainWindow::load() {
  const QString iniPath = settingsFilePath();
  settings() = readSettings(iniPath, fileutil::programFolder());
  WindowRegistry::instance().close(wnd::kSplash);

  // A settings file that is there but cannot be read names no database folder:
  // that is what the user must hear, not that the folder is wrong.
  if (IniFile(iniPath).unreadable()) {
    msg::box(QStringLiteral("Het instellingenbestand %1 kan niet gelezen worden. Herstel de leesrechten of het "
                            "bestand en start het programma opnieuw.")
                 .arg(iniPath),
             msg::Icon::Critical, msg::Buttons::Ok, QStringLiteral("Fout !"));
    return;
  }

  const QString trackDb = dbfiles::pathIn(settings().databaseFolder, schema::DbFile::Tracks);
  if (fileutil::fileExists(trackDb)) {
    // What a sudden end left: first the journal of a commit it cut off, which
    // would keep the scripts that only read a file from reading it; then what
    // an earlier version left pending in the list's journal and what was left
    // undelivered, which reaches the journal and the export log first; what
    // still cannot is told, with the file or folder it waits for.
    outbox::HeldBack held;
    dbfiles::rollBackLeftJournals(settings().databaseFolder);
    const int earlier = earlierpending::completeAtStart(settings());
    outbox::Completed completed{earlier, earlier, 0};
    outbox::completeAtStart(settings(), &held, &completed);
    if (completed.changes > 0) statusBar()->showMessage(outbox::completedText(completed));
    if (const QString text = outbox::heldBackText(held); !text.isEmpty())
      msg::box(text, msg::Icon::Exclamation, msg::Buttons::Ok, msg::programTitle());
    // A numbering that failed has said why (a folder it cannot write, a damaged
    // file); the list would only fail on the same file and say it again.
    const bool numbered = guarded([this] { numbering::checkNum(this); });
    if (numbered && settings().showListAtStartup) WindowRegistry::instance().show(wnd::kList);
  } else {
    msg::box(QStringLiteral("Path naar databases is onjuist"), msg::Icon::Critical, msg::Buttons::Ok,
             QStringLiteral("Fout !"));
    WindowRegistry::instance().show(wnd::kSetup);
  }
}

void MainWindow::buttonClick(int index) {
  auto& reg = WindowRegistry::instance();
  switch (index) {
    case 1: reg.show(wnd::kList); break;
    case 2: reg.show(wnd::kConflict); break;
    case 3: reg.show(wnd::kStats); break;
    case 4: break;  // "Synchronisatie" does nothing
    case 5: reg.show(wnd::kSetup); break;
    case 6: reg.show(wnd::kSplash); break;
    case 7: {
      // Only a numbering that ran to its end ends the program; after an error it keeps running.
      bool numbered = false;
      if (!guarded([this, &numbered] { numbered = numbering::checkNum(this); }) || !numbered) break;
      programend::run();  // what must not be skipped (a recorder given back)
      if (quitHandler())
        quitHandler()();
      else
        std::_Exit(0);  // ends at once: no window is asked to close
      break;
    }
    default: break;
  }
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (!closeChildren()) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

bool MainWindow::closeChildren() {
  QList<QPointer<QMdiSubWindow>> deferred;
  bool refused = false;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    QPointer<QMdiSubWindow> frame(sub);
    if (sub->close()) continue;
    // A window busy with a run closes itself after the current step; the others refused.
    const auto* busy = frame ? dynamic_cast<const CloseAfterRun*>(frame->widget()) : nullptr;
    if (busy && busy->closesAfterRun())
      deferred << frame;
    else
      refused = true;
  }
  if (deferred.isEmpty()) return !refused;
  if (!refused) {
    // Once every busy window has closed itself, the main window's close goes on.
    auto waiting = std::make_shared<QSet<QObject*>>();
    for (const QPointer<QMdiSubWindow>& frame : deferred) {
      if (!frame) continue;
      waiting->insert(frame.data());
      connect(frame.data(), &QObject::destroyed, this, [this, waiting](QObject* gone) {
        waiting->remove(gone);
        if (waiting->isEmpty()) QTimer::singleShot(0, this, &QWidget::close);
      });
    }
  }
  return false;
}
