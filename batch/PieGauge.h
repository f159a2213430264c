#pragma once
// The batch window's progress gauge: a pie on a silver ground whose filled
// part stands for value out of maximum. It repaints only when its picture
// changes (whole percents), so that a count over many tracks costs nothing.
#include <QWidget>

class PieGauge : public QWidget {
  Q_OBJECT
 public:
  explicit PieGauge(QWidget* parent = nullptr);
  void setMaximum(int maximum);
  void setValue(int value);
  int maximum() const { return maximum_; }
  int value() const { return value_; }
  // The filled part in whole percents: what the picture shows.
  int percent() const;
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void changed();
  int maximum_ = 100;
  int value_ = 0;
  int shown_ = -1;  // the percent last drawn
};
