#pragma once
// How the track list's grid paints, cheaper than Qt's own way and showing the
// same: one layout of a cell's text instead of five, a check box cell painted
// once per look it can have, and scroll bars painted without waiting on Qt's
// painting threads.
class QAbstractScrollArea;
class QObject;
class QStyledItemDelegate;

namespace gridpainting {

// The delegate for cells of one line of text and cells of a check box alone
// (others it leaves to Qt).
QStyledItemDelegate* oneLineDelegate(QObject* parent);

// Gives the area's scroll bars a style that paints them in bands.
void paintScrollBarsInBands(QAbstractScrollArea* area);

}  // namespace gridpainting
