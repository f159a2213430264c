/*
 * Each Choice becomes a large picture button whose click goes through select() by index, which
 * runs that choice's action with the dialog. The factories give each dialog its window name, title
 * and choices, parent it to the main top-level window, and use the window registry to open further
 * windows.
 */
#include "tracklist/ListChoosers.h"

#include "widgets/ErrorReport.h"
#include "widgets/Centring.h"
#include "widgets/WindowNames.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Searches the top-level widgets for the one whose object name is wnd::kMain; returns null when
// none has it, and the dialog then gets no parent.
QWidget* mainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == wnd::kMain) return w;
  return nullptr;
}

void show(const QString& name) { WindowRegistry::instance().show(name); }

}  // namespace

ChooserDialog::ChooserDialog(const QString& name, const QString& title, std::vector<Choice> choices,
                             bool centred, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      choices_(std::move(choices)),
      centred_(centred) {
  setObjectName(name);
  setWindowTitle(title);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  for (const Choice& c : choices_) {
    auto* b = new QPushButton(style()->standardIcon(static_cast<QStyle::StandardPixmap>(c.icon)), c.caption, this);
    b->setObjectName(QStringLiteral("cmdSelect%1").arg(c.index));
    b->setIconSize(QSize(48, 48));
    b->setMinimumSize(280, 72);
    b->setAutoDefault(false);
    const int index = c.index;
    connect(b, &QPushButton::clicked, this, [this, index] { select(index); });
    layout->addWidget(b);
  }
  // Fixes the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Runs only the first choice with that index; false when none matches, e.g. select(2) on the
// import chooser, whose indices are 0, 1 and 3.
bool ChooserDialog::select(int index) {
  for (const Choice& c : choices_) {
    if (c.index != index) continue;
    guarded([&] { c.action(this); });
    return true;
  }
  return false;
}

void ChooserDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centring is redone at each showing, after QDialog's own handling, so a dialog shown again is
  // placed again.
  if (centred_) centreOver(this, parentWidget());
}

QWidget* createImportChooser() {
  std::vector<ChooserDialog::Choice> choices{
      {0, QStringLiteral("Kelvasto cd's importeren"), QStyle::SP_DriveCDIcon,
       [](ChooserDialog*) { show(wnd::kCatalogImport); }},
      {1, QStringLiteral("Geluidsbestanden importeren"), QStyle::SP_MediaVolume,
       [](ChooserDialog*) { show(wnd::kAudioImport); }},
      {3, QStringLiteral("Verlaat dit scherm"), QStyle::SP_DialogCloseButton,
       [](ChooserDialog* d) { d->close(); }},
  };
  return new ChooserDialog(wnd::kAddCD, QStringLiteral("Tracks importeren"), std::move(choices), true, mainWindow());
}

QWidget* createExportChooser() {
  // Each of the three buttons, the last one too, opens the audio-CD window.
  auto audioCd = [](ChooserDialog*) { show(wnd::kAudioCdWriter); };
  std::vector<ChooserDialog::Choice> choices{
      {0, QStringLiteral("Exporteren naar andere locatie"), QStyle::SP_DirIcon, audioCd},
      {1, QStringLiteral("Expoteren naar Audio CD"), QStyle::SP_DriveCDIcon, audioCd},
      {2, QStringLiteral("Sluit dit venster"), QStyle::SP_DialogCloseButton, audioCd},
  };
  return new ChooserDialog(wnd::kExport, QStringLiteral("Exporteren"), std::move(choices), false, mainWindow());
}
