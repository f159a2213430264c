/*
 * Builds a framed row of four tool buttons, one per Move in Move's order, with a stretch between
 * the second and third so First and Previous sit left and Next and Last sit right. A click on a
 * button emits moved with that button's Move. buttons_ is filled at the index of each Move's
 * value, which button() relies on.
 */
#include "widgets/NavigationBar.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

NavigationBar::NavigationBar(const QString& noun, QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(2, 2, 2, 2);
  struct Def {
    const char* name;
    QStyle::StandardPixmap icon;
    const char* tip;
    Move move;
  };
  // The order must follow Move's enumerators, because button() indexes buttons_ by the Move's
  // integer value.
  const Def defs[] = {{"sdbFirst", QStyle::SP_MediaSkipBackward, "Eerste", Move::First},
                      {"sdbPrevious", QStyle::SP_MediaSeekBackward, "Vorige", Move::Previous},
                      {"sdbNext", QStyle::SP_MediaSeekForward, "Volgende", Move::Next},
                      {"sdbLast", QStyle::SP_MediaSkipForward, "Laatste", Move::Last}};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(defs[i].name));
    b->setIcon(style()->standardIcon(defs[i].icon));
    const QString tip = QString::fromLatin1(defs[i].tip);
    b->setToolTip(noun.isEmpty() ? tip : tip + QLatin1Char(' ') + noun);
    b->setAutoRaise(false);
    // Tab focus only, so clicking a button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    const Move move = defs[i].move;
    connect(b, &QToolButton::clicked, this, [this, move] { emit moved(move); });
    buttons_[i] = b;
    if (i == 2) h->addStretch(1);
    h->addWidget(b);
  }
}

QToolButton* NavigationBar::button(Move move) const { return buttons_[static_cast<int>(move)]; }
