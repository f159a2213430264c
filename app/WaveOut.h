#pragma once
// The sound outputs the players can use, numbered 0.. in the order the system
// reports them (PulseAudio through Qt); -1 is the system's default output.
#include <QString>
#include <QStringList>
#include <optional>

namespace waveout {

int count();
// The name of a device number: the default output's for -1, empty for a number
// that names no device.
QString name(int device);

// Tests put a fixed device list in place of the system's (nullopt: the system's again).
void setTestDevices(std::optional<QStringList> names);

}  // namespace waveout
