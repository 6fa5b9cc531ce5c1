#ifndef TARN_CORE_STRINGUTIL_H
#define TARN_CORE_STRINGUTIL_H

#include "array.h"

#include <string>

namespace TARN {
namespace Core {

class StringUtil
{
public:
    // Splits text at every occurrence of separator, keeping the parts in order. Empty parts
    // (leading, trailing or doubled separators) are kept unless skipEmpty is true, so that
    // "a//b" split at "/" gives three levels, as MQTT counts topic levels. An empty separator
    // gives the whole text as one part.
    static Array<std::string> split(const std::string &text, const std::string &separator,
                                    bool skipEmpty);
};

} // namespace Core
} // namespace TARN

#endif // TARN_CORE_STRINGUTIL_H
