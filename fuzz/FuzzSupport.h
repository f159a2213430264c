#pragma once
// What the fuzz targets share: a scratch folder of their own (in memory where
// the machine has /dev/shm), files written there from an input, and a check
// that ends the run loudly, so that libFuzzer and the replay both see it.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// A folder that lives as long as the process.
const QString& scratchFolder();

// Writes the bytes to scratchFolder()/name, replacing what was there; returns the path.
QString writeScratch(const QString& name, const uint8_t* data, size_t size);

// Ends the process with the message when a property does not hold.
void require(bool holds, const char* what);
void require(bool holds, const char* what, const QString& detail);

}  // namespace fuzz
