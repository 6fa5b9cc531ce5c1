/*
 * Defines the category that settingslog.h declares; Qt's logging rules can filter it by name.
 */
#include "settingslog.h"

Q_LOGGING_CATEGORY(lcSettings, "craneview.settings")
