#pragma once
// What the window asks of a scripted session (Script.h) in place of the user: the
// dialogs' answers, and a note of every message instead of a box.

#include <optional>
#include <string>

#include "window/IWindowFace.h"

namespace bowmend::win32 {

class TFormBowmend;

class IScriptedSession {
public:
    virtual ~IScriptedSession() = default;
    // The window is up with its start-up file open: the commands may run.
    virtual void Begin(TFormBowmend& form) = 0;
    virtual void Note(const std::string& text, TMessageKind kind) = 0;
    virtual std::string AnswerOpen(const std::string& folder) = 0;
    virtual TSavePlace AnswerSave(const TSaveQuestion& question) = 0;
    virtual std::optional<int> AnswerQuality(int suggested) = 0;
    virtual bool AnswerYesNo(const std::string& question) = 0;
};

}  // namespace bowmend::win32
