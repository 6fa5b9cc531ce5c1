/*
 * Splits a text at every occurrence of a separator, keeping or dropping the empty parts.
 */
#include "stringutil.h"

namespace TARN {
namespace Core {

Array<std::string> StringUtil::split(const std::string &text, const std::string &separator,
                                     bool skipEmpty)
{
    Array<std::string> parts;
    // An empty separator would be found at every position without moving begin, so the whole text
    // becomes one part.
    if (separator.empty()) {
        if (!(skipEmpty && text.empty()))
            parts.push_back(text);
        return parts;
    }

    std::string::size_type begin = 0;
    while (true) {
        const std::string::size_type end = text.find(separator, begin);
        // Example: "a,,b" split at "," gives "a", "", "b"; with skipEmpty it gives "a", "b".
        std::string part =
            text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (!(skipEmpty && part.empty()))
            parts.push_back(std::move(part));
        if (end == std::string::npos)
            break;
        begin = end + separator.size();
    }
    return parts;
}

} // namespace Core
} // namespace TARN
