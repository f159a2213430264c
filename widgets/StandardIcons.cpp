/*
 * Caches the style's standard icons in an IconCache object made a child of the style, keyed by the
 * pixmap value. The cache is destroyed with its style, and a new style starts with an empty one.
 */
#include "widgets/StandardIcons.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

namespace {

// Belongs to the style: its pictures go with it.
class IconCache : public QObject {
 public:
  using QObject::QObject;
  QHash<int, QIcon> icons;
};

}  // namespace

QIcon standardIcon(const QWidget* w, QStyle::StandardPixmap p) {
  QStyle* style = w ? w->style() : QApplication::style();
  auto* cache = style->findChild<IconCache*>(QString(), Qt::FindDirectChildrenOnly);
  if (!cache) cache = new IconCache(style);
  auto it = cache->icons.constFind(p);
  // Only the first request for p asks the style; later requests for p get that icon, whichever
  // widget asks.
  if (it == cache->icons.constEnd()) it = cache->icons.insert(p, style->standardIcon(p, nullptr, w));
  return *it;
}
