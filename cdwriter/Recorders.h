#pragma once
// Which recorder the program writes its audio CDs with.
#include "cdwriter/CdWriter.h"

#include <functional>
#include <memory>

namespace cdwriter {

// The writer the program uses: the folder recorder when QUARNEL_CD_RECORDER
// names a folder, else the recorders libburn finds. Tests replace it.
using Factory = std::function<std::unique_ptr<CdWriter>()>;
std::unique_ptr<CdWriter> create();
std::unique_ptr<CdWriter> createDefault();  // the program's own, whatever the factory
void setFactory(Factory f);  // an empty factory restores the program's own

}  // namespace cdwriter
