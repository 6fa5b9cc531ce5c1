#pragma once

#include "qmqtt_client.h"
#include "qmqtt_global.h"
#include "qmqtt_message.h"
