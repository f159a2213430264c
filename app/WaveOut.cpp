/*
 * Lists sound outputs from Qt's media devices, or a fixed list set through setTestDevices,
 * numbering them from 0 and giving -1 the default output's name.
 */
#include "app/WaveOut.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace waveout {
namespace {

std::optional<QStringList>& testDevices() {
  static std::optional<QStringList> d;
  return d;
}

QStringList systemDevices() {
  QStringList out;
  for (const QAudioDevice& d : QMediaDevices::audioOutputs()) out << d.description();
  return out;
}

// The list is fetched again on each call, so count and name reflect the current outputs.
QStringList devices() { return testDevices() ? *testDevices() : systemDevices(); }

}  // namespace

void setTestDevices(std::optional<QStringList> names) { testDevices() = std::move(names); }

int count() { return static_cast<int>(devices().size()); }

QString name(int device) {
  if (device == -1) return QStringLiteral("Standaard geluidskaart");
  const QStringList d = devices();
  // A number outside 0..size-1, other than -1, gives an empty string.
  return (device >= 0 && device < d.size()) ? d.at(device) : QString();
}

}  // namespace waveout
