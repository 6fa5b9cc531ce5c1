/*
 * Defines the logging category that history messages are written under.
 */
#include "historylog.h"

Q_LOGGING_CATEGORY(lcHistory, "craneview.history")
