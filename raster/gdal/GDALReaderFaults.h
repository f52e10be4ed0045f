#pragma once
// Faults the test build of the GDAL reader makes on purpose, so that tests can see the
// program survive a reader that crashes, stalls, exits or sends nonsense. The reader
// that is installed makes none.

#include <string>

namespace bowmend::gdal {

enum class TFaultStage { Open, Read };

// In the test build: the fault BOWMEND_READER_FAULT names ("crash@open:MARK") when the
// stage matches and the dataset's name holds MARK; "peek" reads another file as a
// taken-over reader would. Elsewhere nothing.
void Fault(TFaultStage stage, const std::string& name);

// Defences the test build turns off, so that tests can see the others hold alone:
// "unchecked@open:MARK" opens without looking where the file keeps its data,
// "guard-alone@open:MARK" also leaves the kernel's confinement out. Elsewhere none.
enum class TDefence { StorageCheck, Confinement };
bool TurnedOff(TDefence defence, const std::string& name);

}  // namespace bowmend::gdal
