/*
 * Defines the lcIdentity category under the name craneview.identity.
 */
#include "identitylog.h"

Q_LOGGING_CATEGORY(lcIdentity, "craneview.identity")
