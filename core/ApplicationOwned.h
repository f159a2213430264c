#pragma once
// One object of a kind for the program's life, made at its first use as a
// child of the application object: it goes when the application goes (before
// the painting system does, but after Qt's SQL module has closed the database
// connections: what must still reach one ends earlier), and a new application
// (the tests make one after another) gets a new one. T is a QObject made with
// its parent.
#include <QCoreApplication>
#include <QPointer>

template <class T>
T& applicationOwned() {
  static QPointer<T> one;
  if (!one) one = new T(QCoreApplication::instance());
  return *one;
}
