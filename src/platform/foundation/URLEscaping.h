#pragma once
// Escaping a whole URL text once, as the platform's old
// "add percent escapes" does: every byte that may not stand in a URL
// (RFC 2396: controls, space, non-ASCII bytes, and " % < > [ \ ] ^ ` { | })
// becomes %XX; letters, digits, the marks - _ . ! ~ * ' ( ) and the
// reserved characters ; / ? : @ & = + $ , and # stay. An escape already in
// the text is escaped again ("%20" becomes "%2520").
#include <string>

namespace foundation {

std::string addPercentEscapes(const std::string& text);

}  // namespace foundation
