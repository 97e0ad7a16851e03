#pragma once
// The other side of ControlSocket: hands one line to the application that
// runs with a data directory and waits for its answer. A line longer than the
// application takes is refused here; while the application answers "busy",
// the line is offered again until the time-out. An answer longer than
// maxAnswerBytes is not read to its end (a broken application cannot make the
// client hold more).
#include <cstddef>
#include <string>

#include "shell/ControlProtocol.h"

namespace shell {

struct ControlReply {
    bool delivered = false;  // an application answered
    bool ok = false;         // and it answered "ok"
    std::string text;        // the answer after "ok"/"error:", or why nothing came
};

ControlReply sendControlLine(const std::string& socketPath, const std::string& line,
                             double timeoutSeconds = 10,
                             std::size_t maxAnswerBytes = kMaxReplyBytes);

}  // namespace shell
