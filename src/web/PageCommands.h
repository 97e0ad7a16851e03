#pragma once
// The page command table: every command a page can send, as data. Each entry
// names the command, lists its parameters in the order they are read (with
// the ones that are percent-decoded a second time marked) and names the
// container's member function that carries it out. Names are compared
// exactly, in the table's order; a name the table does not hold does nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "web/QVZCallbackURL.h"

namespace app {

class WebViewController;

// The scheme of command URLs.
inline constexpr const char* kCommandScheme = "qrlncall";

enum class ParamKind {
    Text,     // a JSON string
    Integer,  // a JSON number or a string, read as a 32-bit signed integer
};

struct PageCommandParam {
    const char* name;
    bool decodedAgain = false;
    ParamKind kind = ParamKind::Text;
};

// One parameter's value as the command receives it. A text parameter that is
// absent, of another JSON type or not decodable has no text; an integer
// parameter that is absent or of another type is 0.
struct PageCommandValue {
    std::optional<std::string> text;
    std::int32_t integer = 0;
};
using PageCommandArguments = std::vector<PageCommandValue>;

struct PageCommand {
    const char* name;
    std::vector<PageCommandParam> params;
    void (WebViewController::*perform)(const PageCommandArguments&);
};

// The thirteen commands, in the order they are matched.
std::span<const PageCommand> pageCommands();
// The entry of that exact name, or null.
const PageCommand* findPageCommand(const std::string& name);
// The command's parameters read from the parsed URL, in the listed order;
// each one refused (wrong type, undecodable) is logged with the reason.
PageCommandArguments readPageCommandArguments(const PageCommand& command,
                                              const QVZCallbackURL& url);
// A text read the way "intValue" reads it: leading spaces, a sign, digits up
// to the first other character; 0 when there are none; clamped to 32 bits.
std::int32_t leadingInteger(const std::string& text);

}  // namespace app
