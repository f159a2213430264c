#pragma once
// The editor's preview player and everything that drives it: the six
// transport buttons, the position slider, the remaining-time display that a
// 10 ms timer keeps up while the file plays, the level meters, and the seven
// cue points with their BEPAAL, TEST and RESET buttons, their copy buttons and
// their typed values. The cue points live in their spin boxes only.
#include "editor/EditorLayout.h"
#include "sound/Player.h"

#include <QObject>
#include <optional>

class QSpinBox;
class QTimer;

class PreviewPanel : public QObject {
  Q_OBJECT
 public:
  PreviewPanel(const EditorControls& ui, QWidget* window);

  sound::Player& player() { return *player_; }
  // Opens a file in the player and gives its length; nothing when it cannot
  // be opened, and the player then goes on with what it had.
  std::optional<qint64> load(const QString& path);
  // The player holds no file (a track without a playable one).
  void unload();
  // The window closes: playback ends and the file is released.
  void shutDown();
  // A stored cue point into its box as it is: outside 0 to 999999 too, then
  // marked, so that TEST plays what a save keeps.
  void showPoint(QSpinBox* box, qint32 value);

 signals:
  // The user gave a cue point a value (BEPAAL, RESET, a copy or a typed
  // value), also one equal to what its box showed.
  void pointSet(QSpinBox* box);

 private:
  struct CuePoint {
    const CuePointControls* c;
    bool fromEnd;  // Outtro and Mix count back from the end of the file
    const char* prompt;
    const char* title;
  };

  void connectTransport();
  void connectCuePoint(const CuePoint& p);
  void start();
  void startPlayer();
  void stop();
  void jumpBack(qint64 ms);
  void jumpForward(qint64 ms);
  void seekEnd(int value);
  void playStopped();
  void showRemainingTime();
  void take(const CuePoint& p);
  void test(const CuePoint& p);
  void typeValue(const CuePoint& p);
  void setPoint(QSpinBox* box, qint64 value);
  void copyPoint(QSpinBox* to, QSpinBox* from);
  void fitRange(QSpinBox* box);

  EditorControls ui_;
  sound::Player* player_;
  QTimer* tmrPlayer_;
  // What the tick last wrote to the three panels.
  int shownMinutes_ = 0;
  int shownSeconds_ = 0;
  int shownMilliseconds_ = 0;
  // Set while the slider is held and during a jump: the tick leaves the display alone.
  bool seekInProgress_ = false;
};
