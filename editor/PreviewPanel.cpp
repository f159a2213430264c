/*
 * Drives the editor's preview player. The transport buttons and the slider seek and play through
 * sound::Player, while a 10 ms precise timer writes the remaining time, the slider position and
 * the level meters. The player's stopped signal resets the display to the whole length. Each of
 * the seven cue-point boxes gets BEPAAL, TEST, RESET and a typed value, and every value the user
 * gives emits pointSet. seekInProgress_ tells the tick to leave the display alone while the slider
 * is held or a jump runs.
 */
#include "editor/PreviewPanel.h"

#include "data/TextNumbers.h"
#include "data/TrackRules.h"
#include "editor/EditRequest.h"
#include "widgets/ErrorReport.h"
#include "widgets/Messages.h"
#include "sound/SoundLength.h"

#include <QLCDNumber>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

// Jump sizes in milliseconds: the single arrows move 10 s, the double arrows 30 s.
constexpr qint64 kShortJump = 10000;
constexpr qint64 kLongJump = 30000;

// Panels and the slider take ints, so a time is pinned to 0..INT_MAX, and a negative remainder
// shows as 0.
int clampToInt(qint64 v) { return static_cast<int>(std::clamp<qint64>(v, 0, INT_MAX)); }

// The LED style a cue-point box has by design, kept on the box.
constexpr char kLedSheet[] = "ledSheet";

}  // namespace

PreviewPanel::PreviewPanel(const EditorControls& ui, QWidget* window)
    : QObject(window), ui_(ui), player_(new sound::Player(this)), tmrPlayer_(new QTimer(window)) {
  tmrPlayer_->setObjectName(QStringLiteral("tmrPlayer"));
  tmrPlayer_->setTimerType(Qt::PreciseTimer);
  tmrPlayer_->setInterval(10);
  // The level meters light up green on the black panel.
  for (QProgressBar* meter : {ui_.level1, ui_.level2})
    meter->setStyleSheet(QStringLiteral("QProgressBar { background: black; border: 1px solid #204020; }"
                                        "QProgressBar::chunk { background: #40ff40; }"));
  connectTransport();
  // Outtro and Mix are the only points counted back from the end of the file; the prompt and title
  // feed the input box for a typed value.
  const CuePoint points[] = {
      {&ui_.autoStart, false, "geef de AutoStart-waarde", "AutoStart bepaling"},
      {&ui_.intro, false, "geef de intro-waarde", "Intro bepaling"},
      {&ui_.cue, false, "geef de cue-waarde", "Cue bepaling"},
      {&ui_.startRef, false, "geef de startref-waarde", "startref bepaling"},
      {&ui_.stopRef, false, "geef de stopref-waarde", "stopref bepaling"},
      {&ui_.outtro, true, "geef de outtro-waarde", "Outtro bepaling"},
      {&ui_.mix, true, "geef de Mix-waarde", "Mix bepaling"},
  };
  for (const CuePoint& p : points) connectCuePoint(p);
  // Intro2Cue copies the intro value into cue, and Outtro2Mix copies outtro into mix; copyPoint
  // keeps an out-of-range value as it is, where setPoint would clamp it.
  connect(ui_.cmdIntro2Cue, &QPushButton::clicked, this, [this] { copyPoint(ui_.cue.led, ui_.intro.led); });
  connect(ui_.cmdOuttro2Mix, &QPushButton::clicked, this, [this] { copyPoint(ui_.outtro.led, ui_.mix.led); });
}

void PreviewPanel::connectTransport() {
  // Each transport action runs inside guarded, including the runtime_error that startPlayer throws
  // when no file is loaded.
  auto on = [this](QToolButton* b, std::function<void()> f) {
    connect(b, &QToolButton::clicked, this, [f] { guarded(f); });
  };
  on(ui_.cmdStart, [this] { start(); });
  on(ui_.cmdStop, [this] { stop(); });
  on(ui_.cmdRREW, [this] { jumpBack(kLongJump); });
  on(ui_.cmdREW, [this] { jumpBack(kShortJump); });
  on(ui_.cmdFFW, [this] { jumpForward(kShortJump); });
  on(ui_.cmdFFFW, [this] { jumpForward(kLongJump); });

  // The tick is also started from the player's own started signal, besides startPlayer.
  connect(player_, &sound::Player::started, this, [this] { tmrPlayer_->start(); });
  connect(player_, &sound::Player::stopped, this, [this] { guarded([this] { playStopped(); }); });
  connect(tmrPlayer_, &QTimer::timeout, this, [this] { guarded([this] { showRemainingTime(); }); });

  // The slider: held by the mouse, the tick leaves it alone; let go, the player
  // follows it. A step by the keyboard or a click beside the handle seeks at once.
  ui_.sliPlay->setSingleStep(1000);
  // The slider counts milliseconds, so a keyboard step moves 1 s and a page step 10 s.
  ui_.sliPlay->setPageStep(10000);
  connect(ui_.sliPlay, &QSlider::sliderPressed, this, [this] { seekInProgress_ = true; });
  connect(ui_.sliPlay, &QSlider::sliderReleased, this,
          [this] { guarded([this] { seekEnd(ui_.sliPlay->value()); }); });
  connect(ui_.sliPlay, &QSlider::actionTriggered, this, [this](int action) {
    // SliderMove is the drag itself, and a held slider seeks on release, so only steps and page
    // clicks seek here.
    if (action == QAbstractSlider::SliderMove || ui_.sliPlay->isSliderDown()) return;
    // The slider's position already has its new value, its value not yet.
    guarded([this] { seekEnd(ui_.sliPlay->sliderPosition()); });
  });
}

void PreviewPanel::connectCuePoint(const CuePoint& p) {
  QSpinBox* box = p.c->led;
  // The value changes by the arrows (and the arrow keys) or by a typed value
  // asked for in an input box; nothing is typed into the box itself.
  if (auto* text = box->findChild<QLineEdit*>()) text->setReadOnly(true);
  // A point shown outside 0 to 999999 keeps its box's range around it until
  // the user brings it back within; the arrows never take it further out.
  box->setProperty(kLedSheet, box->styleSheet());
  // Every value change, by arrows or by code, re-fits the range and colour of the box.
  connect(box, &QSpinBox::valueChanged, this, [this, box] { fitRange(box); });
  onEditRequest(box, [this, p] { guarded([this, p] { typeValue(p); }); });
  connect(p.c->bepaal, &QPushButton::clicked, this, [this, p] { guarded([this, p] { take(p); }); });
  connect(p.c->test, &QPushButton::clicked, this, [this, p] { guarded([this, p] { test(p); }); });
  // RESET goes through setPoint, so it emits pointSet even when the box already showed 0.
  connect(p.c->reset, &QPushButton::clicked, this, [this, p] { setPoint(p.c->led, 0); });
}

void PreviewPanel::setPoint(QSpinBox* box, qint64 value) {
  // A taken or typed value is clamped to 0..kMaxCuePoint, so a position beyond kMaxCuePoint shows
  // kMaxCuePoint.
  box->setValue(static_cast<int>(std::clamp<qint64>(value, 0, track::kMaxCuePoint)));
  emit pointSet(box);
}

void PreviewPanel::copyPoint(QSpinBox* to, QSpinBox* from) {
  showPoint(to, from->value());
  emit pointSet(to);
}

void PreviewPanel::showPoint(QSpinBox* box, qint32 value) {
  // The range is widened to hold the value first, since QSpinBox::setValue clamps to the current
  // range.
  box->setRange(std::min<qint32>(0, value), std::max<qint32>(track::kMaxCuePoint, value));
  box->setValue(value);
  fitRange(box);
}

// The range follows the value: a stored -500 gives -500..kMaxCuePoint, and one arrow up gives
// -499..kMaxCuePoint, so the arrows only move the value back toward the range.
void PreviewPanel::fitRange(QSpinBox* box) {
  const int v = box->value();
  const bool outside = v < 0 || v > track::kMaxCuePoint;
  box->setRange(std::min(0, v), std::max(static_cast<int>(track::kMaxCuePoint), v));
  const QString base = box->property(kLedSheet).toString();
  const QString sheet = outside ? base + QStringLiteral(" color: #ff5050;") : base;
  // The sheet is compared first so that an unchanged state does not reapply it on every step.
  if (box->styleSheet() == sheet) return;
  box->setStyleSheet(sheet);
  box->setToolTip(outside ? QStringLiteral("Bewaard buiten het bereik van 0 tot 999999") : QString());
}

std::optional<qint64> PreviewPanel::load(const QString& path) {
  if (!player_->open(path)) return std::nullopt;
  return player_->length();
}

void PreviewPanel::unload() { player_->close(); }

void PreviewPanel::shutDown() {
  // The timer stops along with playback before the file is released.
  player_->stop();
  tmrPlayer_->stop();
  player_->close();
}

void PreviewPanel::startPlayer() {
  // Only a start that plays runs the tick; with no device a message is shown and nothing plays,
  // and with no file an exception is thrown to the caller.
  switch (player_->start()) {
    case sound::Player::StartResult::Playing: tmrPlayer_->start(); break;
    case sound::Player::StartResult::NoDevice:
      msg::box(QStringLiteral("Kan geen geluidskaart vinden !"), msg::Icon::Exclamation, msg::Buttons::Ok,
               QStringLiteral("Foutmelding"));
      break;
    case sound::Player::StartResult::NoFile: throw std::runtime_error("Er is geen geluidsbestand geladen.");
  }
}

void PreviewPanel::start() {
  // START always plays from the beginning: a running playback is stopped and rewound first.
  player_->stop();
  player_->seek(0);
  startPlayer();
}

void PreviewPanel::stop() {
  player_->stop();
  tmrPlayer_->stop();
}

void PreviewPanel::jumpBack(qint64 ms) {
  // Jumps act only while playing; at 7 s, the 10 s jump back goes to 0 rather than to a negative
  // position.
  if (!player_->playing()) return;
  seekInProgress_ = true;
  player_->pause();
  const qint64 pos = player_->position();
  player_->seek(pos <= ms ? 0 : pos - ms);
  player_->resume();
  seekInProgress_ = false;
}

void PreviewPanel::jumpForward(qint64 ms) {
  // A forward jump needs playback under way and a position short of the length.
  if (!player_->playing() || player_->position() >= player_->length()) return;
  seekInProgress_ = true;
  player_->pause();
  player_->seek(player_->position() + ms);  // at or past the end playback ends there
  player_->resume();
  seekInProgress_ = false;
}

void PreviewPanel::seekEnd(int value) {
  // Let go while the player is stopped, the slider stays where it was left.
  if (player_->playing()) {
    player_->pause();
    player_->seek(value);
    player_->resume();
  }
  // The flag clears even when nothing was sought, since pressing the slider always set it.
  seekInProgress_ = false;
}

void PreviewPanel::playStopped() {
  // Once playback ends, the slider returns to 0, the panels and txtMin/txtSec show the whole
  // length, and the meters drop to 0.
  tmrPlayer_->stop();
  ui_.sliPlay->setValue(0);
  const sound::TimeSplit t = sound::split(player_->length());
  ui_.ledMin->display(clampToInt(t.minutes));
  ui_.ledSec->display(clampToInt(t.seconds));
  ui_.ledMilli->display(clampToInt(t.milliseconds));
  ui_.txtMin->setText(QString::number(t.minutes));
  ui_.txtSec->setText(QString::number(t.seconds));
  ui_.level1->setValue(0);
  ui_.level2->setValue(0);
}

void PreviewPanel::showRemainingTime() {
  // While the slider is held or a jump runs, the tick writes nothing, so the handle is not pulled
  // from under the mouse.
  if (seekInProgress_) return;
  const qint64 length = player_->length();
  // The panels count down: a length of 200000 and a position of 50000 give a remainder of 150000
  // ms, split over the three panels.
  const sound::TimeSplit t = sound::split(length - player_->position());
  ui_.sliPlay->setValue(clampToInt(player_->position()));
  // A panel is written only when its number changed.
  if (t.milliseconds != shownMilliseconds_) {
    shownMilliseconds_ = clampToInt(t.milliseconds);
    ui_.ledMilli->display(shownMilliseconds_);
  }
  if (t.seconds != shownSeconds_) {
    shownSeconds_ = clampToInt(t.seconds);
    ui_.ledSec->display(shownSeconds_);
  }
  if (t.minutes != shownMinutes_) {
    shownMinutes_ = clampToInt(t.minutes);
    ui_.ledMin->display(shownMinutes_);
  }
  const sound::Player::Peaks peaks = player_->peaks();
  // Peaks are scaled by 100 and rounded: a peak of 0.734 gives 73.
  ui_.level1->setValue(qRound(peaks.left * 100));
  ui_.level2->setValue(qRound(peaks.right * 100));
}

void PreviewPanel::take(const CuePoint& p) {
  const qint64 pos = player_->position();
  qint64 value = pos;
  // For Outtro and Mix the point counts back from the end; a position of 0 stores 0 rather than
  // going through fromEnd.
  if (p.fromEnd) value = pos == 0 ? 0 : track::fromEnd(player_->length(), pos);
  setPoint(p.c->led, value);
}

void PreviewPanel::test(const CuePoint& p) {
  // TEST clears the panels and resets shownMinutes_ and shownSeconds_ so that the next tick writes
  // them afresh.
  ui_.ledMin->display(0);
  ui_.ledSec->display(0);
  ui_.ledMilli->display(0);
  shownMinutes_ = 0;
  shownSeconds_ = 0;
  qint64 target = p.c->led->value();
  if (p.fromEnd) {
    // An end-counted point larger than the file's length is reset to 0 first; the target is then
    // the file position that the point stands for.
    if (target > player_->length()) p.c->led->setValue(0);
    target = track::positionOfEndPoint(player_->length(), p.c->led->value());
  }
  // While playing, the player jumps in place; when stopped, it is rewound to the target and
  // started through startPlayer, with its device and file checks.
  if (player_->playing()) {
    player_->pause();
    player_->seek(target);
    player_->resume();
  } else {
    player_->stop();
    player_->seek(target);
    startPlayer();
  }
}

void PreviewPanel::typeValue(const CuePoint& p) {
  QSpinBox* box = p.c->led;
  // The value held before asking is put back when the answer is cancelled or rejected.
  const int kept = box->value();
  const auto answer = msg::input(QString::fromUtf8(p.prompt), QString::fromUtf8(p.title), QString::number(kept));
  // Cancel, an empty answer, no number or a number out of range: the point stays.
  const auto typed = answer ? textnum::typedWhole(*answer, 0, track::kMaxCuePoint) : std::nullopt;
  // Only an accepted number goes through setPoint and so emits pointSet.
  if (typed)
    setPoint(box, *typed);
  else
    box->setValue(kept);
}
