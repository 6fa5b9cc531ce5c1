#pragma once

#include <QLoggingCategory>

// History queries and the store's answers.
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
