#pragma once
// A list drawn from a reference table, usable from the keyboard as any
// desktop list: the arrow keys and type-ahead pick an entry without opening
// the drop-down, and an editable list completes the typed text from its
// entries, without regard to case, as one types. Its items are read when the
// list first gets the focus or drops down (and again after a requery); its
// text is set and read directly.
//
// The list reports what the user does by role, never what the program does:
//   entered            the list got the focus
//   pressed            a mouse press on the list's text part
//   chosen(index)      the user chose an entry (a click or Return in the
//                      drop-down, an arrow key, type-ahead, or a typed text
//                      that is an entry, on Return or when leaving the list)
//   committed          after chosen, and on Return with any text
//   typed              the user changed the text
//   maintainRequested  F2: the user asks to maintain the list's table
#include <QComboBox>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <utility>

class LookupCombo : public QComboBox {
  Q_OBJECT
 public:
  using Item = std::pair<QString, QVariant>;  // shown text, id
  using Loader = std::function<QVector<Item>()>;
  // An entry of a drop-down with headed columns: the shown text, the id and
  // the texts of the further columns.
  struct Entry {
    QString text;
    QVariant id;
    QStringList more;
  };
  using TableLoader = std::function<QVector<Entry>()>;

  LookupCombo(bool editable, QWidget* parent = nullptr);
  void setLoader(Loader loader);
  // The drop-down shows headed columns: the first heading is over the shown
  // text, the others over each entry's further texts.
  void setTableLoader(const QStringList& headings, TableLoader loader);
  // The items are read again when next needed (focus, drop-down, keys).
  void requery() { loaded_ = false; }
  void ensureLoaded();
  bool isLoaded() const { return loaded_; }
  bool isDroppedDown() const;

  // The text as the program sets it; no choice is reported.
  void setText(const QString& text);
  // Selects the item with this id (reading the items when needed); false when none has it.
  bool selectId(const QVariant& id);

  void showPopup() override;

 signals:
  void entered();
  void pressed();
  void chosen(int index);
  void committed();
  void typed();
  void maintainRequested();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onEdited(const QString& text);
  void complete(const QString& text);
  int entryMatching(const QString& text) const;  // the entry equal to text, case-blind; -1 for none
  void choose(int index);
  void acceptTyped();  // a typed text that is an entry becomes that entry's choice
  bool popupKey(QKeyEvent* event);

  void useTable();

  TableLoader loader_;
  QStringList headings_;
  bool loaded_ = false;
  bool typedSince_ = false;  // the user typed since the last choice
  bool deleting_ = false;    // the edit in progress removes text: no completion
};
