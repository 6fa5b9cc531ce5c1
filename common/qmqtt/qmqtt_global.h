/*
 * Declares the connection states and error codes shared by the MQTT client, keeping socket
 * failures and broker refusals in separate numeric ranges.
 */
#pragma once

#include <QMetaType>

namespace QMQTT {

enum ConnectionState { STATE_INIT = 0, STATE_CONNECTING, STATE_CONNECTED, STATE_DISCONNECTED };

enum ClientError {
    UnknownError = 0,
    SocketConnectionRefusedError,
    SocketRemoteHostClosedError,
    SocketHostNotFoundError,
    SocketTimeoutError,
    SocketNetworkError,
    // Broker refusals start at 65536, so they never collide with socket errors, which run from 0
    // to 5.
    MqttUnacceptableProtocolVersionError = 1 << 16,
    MqttIdentifierRejectedError,
    MqttServerUnavailableError,
    MqttBadUserNameOrPasswordError,
    MqttNotAuthorizedError,
    MqttNoPingResponseError
};

} // namespace QMQTT

// Registers ClientError with Qt's meta-type system so it can be stored in a QVariant.
Q_DECLARE_METATYPE(QMQTT::ClientError)
