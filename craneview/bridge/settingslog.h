#pragma once

#include <QLoggingCategory>

// The bridge's settings members: commands sent or refused, keepers' reports taken.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
