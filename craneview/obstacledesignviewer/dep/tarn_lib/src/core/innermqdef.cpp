#include "innermqdef.h"

namespace TARN {
namespace Core {

InnerMQBase::~InnerMQBase() = default;

} // namespace Core
} // namespace TARN
