#pragma once

#include <QLoggingCategory>

// The bridge's registration, operator and permission members: requests sent or refused,
// answers of the registration relay and the face-recognition service taken or dropped.
// Nothing an operator types as a password, no photo and no identity card number goes here.
Q_DECLARE_LOGGING_CATEGORY(lcIdentity)
