/*
 * Out-of-line destructor and a default error text, empty for every code.
 */
#include "minierrorrecoder.h"

MiniErrorRecorder::~MiniErrorRecorder() = default;

std::string MiniErrorRecorder::errorString(int) const
{
    return std::string();
}
