#pragma once
// The error classes the whole program raises. Every failure is an exception whose
// message is shown to the user as it stands, so the texts matter. Each also says what
// kind of failure it is, so that front ends can tell a missing file from a damaged one
// without reading the text.

#include <cerrno>
#include <stdexcept>
#include <string>

namespace bowmend {

enum class TErrorKind {
    Internal,     // a fault of the program, or no memory
    Usage,        // the request itself cannot be done, whatever the file holds
    NoSuchFile,   // the input names nothing
    Permission,   // the system refused access to a file
    NotAnImage,   // no image file, or one too damaged to read
    Unsupported,  // an image of a kind or size that is not taken
    Output,       // the result could not be written
};

// Permission where the system's error number says access was refused, else otherwise.
inline TErrorKind KindOfErrno(int error, TErrorKind otherwise) {
    return error == EACCES || error == EPERM ? TErrorKind::Permission : otherwise;
}

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, TErrorKind kind = TErrorKind::Internal)
        : std::runtime_error(message), FKind(kind) {}
    TErrorKind Kind() const { return FKind; }

private:
    TErrorKind FKind;
};

// A picture that cannot be decoded.
class EInvalidGraphic : public Exception {
public:
    explicit EInvalidGraphic(const std::string& message, TErrorKind kind = TErrorKind::NotAnImage)
        : Exception(message, kind) {}
};

// An operation the picture's pixel format does not allow.
class EInvalidGraphicOperation : public Exception {
public:
    explicit EInvalidGraphicOperation(const std::string& message,
                                      TErrorKind kind = TErrorKind::Unsupported)
        : Exception(message, kind) {}
};

class EStreamError : public Exception {
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    explicit EReadError(const std::string& message, TErrorKind kind = TErrorKind::NotAnImage)
        : EStreamError(message, kind) {}
};
class EWriteError : public EStreamError {
public:
    explicit EWriteError(const std::string& message, TErrorKind kind = TErrorKind::Output)
        : EStreamError(message, kind) {}
};
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& message, TErrorKind kind = TErrorKind::NotAnImage)
        : EStreamError(message, kind) {}
};
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& message, TErrorKind kind = TErrorKind::Output)
        : EStreamError(message, kind) {}
};

}  // namespace bowmend
