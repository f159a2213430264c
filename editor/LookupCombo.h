#pragma once
// A list drawn from a reference table. Its items are read when the list is
// first dropped down (and again after a requery), so that opening the editor
// never reads a whole reference table; its text is set and read directly.
#include <QComboBox>
#include <QVariant>
#include <QVector>
#include <functional>
#include <utility>

class LookupCombo : public QComboBox {
  Q_OBJECT
 public:
  using Item = std::pair<QString, QVariant>;  // shown text, id
  using Loader = std::function<QVector<Item>()>;

  LookupCombo(bool editable, QWidget* parent = nullptr);
  void setLoader(Loader loader) { loader_ = std::move(loader); }
  // The items are read again at the next drop-down (or now, for ensureLoaded).
  void requery() { loaded_ = false; }
  void ensureLoaded();
  bool isLoaded() const { return loaded_; }

  // The edit text, without reading the items.
  void setText(const QString& text);
  // Selects the item with this id (reading the items when needed); false when none has it.
  bool selectId(const QVariant& id);

  void showPopup() override;

 private:
  Loader loader_;
  bool loaded_ = false;
};
