#pragma once
// The error classes the whole program raises. Every failure is an exception whose
// message is shown to the user as it stands, so the texts matter.

#include <stdexcept>
#include <string>

namespace bowmend {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A picture that cannot be decoded.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// An operation the picture's pixel format does not allow.
class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};

}  // namespace bowmend
