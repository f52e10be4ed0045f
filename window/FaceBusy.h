#pragma once
// The face's busy state for as long as the object lives.

#include "IWindowFace.h"

namespace bowmend {

class TFaceBusy {
public:
    explicit TFaceBusy(IWindowFace& face) : FFace(face) { FFace.SetBusy(true); }
    ~TFaceBusy() { FFace.SetBusy(false); }
    TFaceBusy(const TFaceBusy&) = delete;
    TFaceBusy& operator=(const TFaceBusy&) = delete;

private:
    IWindowFace& FFace;
};

}  // namespace bowmend
