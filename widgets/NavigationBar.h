#pragma once
// The navigation bar under a window that shows one row of a list at a time
// (the track editor, the reference lists, the conflict pairs): four buttons
// that move to the first, previous, next and last row, named sdbFirst,
// sdbPrevious, sdbNext and sdbLast. The window decides what a move does.
#include <QFrame>

class QToolButton;

class NavigationBar : public QFrame {
  Q_OBJECT
 public:
  enum class Move { First, Previous, Next, Last };

  // The tooltips name what the bar walks ("track" gives "Eerste track", ...);
  // without a noun they read "Eerste", "Vorige", "Volgende", "Laatste".
  explicit NavigationBar(const QString& noun = QString(), QWidget* parent = nullptr);

  QToolButton* button(Move move) const;

 signals:
  void moved(NavigationBar::Move move);

 private:
  QToolButton* buttons_[4] = {};
};
