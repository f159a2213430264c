#pragma once
// The controls of frmAudioCDWriter in their places (twips / 15 = pixels):
// the track view with its list and buttons, the estimated write space with
// the disc outline, its two marks and two bars, the five-panel status bar
// and the menus. Only the two bars change size at run time.
#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QStatusBar;
class TrackDropList;

namespace audiocd {

// A rectangle or a vertical line of the size display; it takes no pointer
// input, so the label under it gives the pointer and the tool tip.
class Shape : public QWidget {
 public:
  Shape(const QColor& fill, bool filled, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor fill_;
  bool filled_;
};

struct Controls {
  QGroupBox* frmTrackView = nullptr;
  TrackDropList* ListView1 = nullptr;
  QPushButton* DeleteBtn = nullptr;
  QPushButton* DeleteAllBtn = nullptr;
  QPushButton* UpBtn = nullptr;
  QPushButton* DnBtn = nullptr;
  QPushButton* WriteNowBtn = nullptr;
  QGroupBox* frmEstWriteSpace = nullptr;
  QLabel* Label2 = nullptr;
  Shape* shpDiscSize = nullptr;
  Shape* shpLine702Mb = nullptr;
  Shape* shpEstWriteSize = nullptr;
  Shape* shpLine650Mb = nullptr;
  Shape* shpUsedSize = nullptr;
  QStatusBar* stBarAudioWriter = nullptr;
  QLabel* panels[5] = {};  // Panel1 .. Panel5
  QAction* mnuCDRecorderChooseRecorder = nullptr;
  QAction* mnuCDRecorderSetBurnMethod = nullptr;
  QAction* mnuCDDiscInfo = nullptr;
  QAction* mnuCDRefresh = nullptr;
  QAction* mnuCDErase = nullptr;
  QAction* mnuCDEject = nullptr;
};

// Builds every control into the window, with the texts they show before the
// first reading of the disc.
Controls buildLayout(QMainWindow* window);

constexpr int pixels(int twips) { return twips / 15; }

}  // namespace audiocd
