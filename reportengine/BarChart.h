#pragma once
// A bar chart (Qt Charts) painted into a rectangle of a page, on a device of
// any resolution: the bars drawn as vectors, every text at its size in points
// on that device.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;

namespace report {

struct BarChartData {
  QStringList labels;   // one a bar, in their order
  QVector<qint64> counts;
  QString fontFamily;
  double fontSize = 9;  // points
};

// Paints the chart into `area`, given in the painter's device pixels.
void paintBarChart(QPainter& painter, const QRectF& area, const BarChartData& data);

}  // namespace report
