#pragma once
// A combo of the conflict window bound to a name column: it lists the
// performers (one column headed "Uitvoerder"), completes as one types (the
// first listed name that starts with the typed text, without regard to case,
// its rest selected so that typing on replaces it) and answers the arrow
// keys; a name that is not in the list shows and is kept as it stands (the
// combo checks nothing).
#include <QComboBox>
#include <QStringList>
#include <QHash>
#include <QStringListModel>

// The performer names under one column header.
class NameList : public QStringListModel {
  Q_OBJECT
 public:
  NameList(const QStringList& names, const QString& header, QObject* parent = nullptr);
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The place of each name as it stands, for showing a stored value.
  const QHash<QString, int>& places() const { return places_; }
  // The first name, in the list's order, that starts with the text in the
  // program's case-blind order; -1 when none does.
  int firstStartingWith(const QString& text) const;

 private:
  QString header_;
  QHash<QString, int> places_;
  mutable QStringList folded_;  // the names folded, made at the first completion
};

class NameCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit NameCombo(QWidget* parent = nullptr);
  // The names to choose from, in their order; shared by both combos.
  void setNames(NameList* names);
  // Shows a stored value (raises no `typed`).
  void showValue(const QVariant& value);

 signals:
  // The user chose or typed a name.
  void typed(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void complete(const QString& text);

  NameList* names_ = nullptr;
  bool showing_ = false;
  bool deleting_ = false;  // a deleting key completes nothing
};
